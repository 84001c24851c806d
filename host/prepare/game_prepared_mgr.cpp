/*
 * Runs the start-up sequence as a chain of routines and callbacks on one component: parameters,
 * extraction check, version check, an optional download, launch. Stages hand over by direct calls
 * or through the callbacks that m_Transfer makes, and they move m_PreparedState, from which the
 * per-frame Update picks what the panel shows. The version check fills m_ServerInfo; the download,
 * the completion write and the store popups read it later. Update, not a callback, notices that a
 * download is finished and calls CompleteDownload. A failed extraction or download stops at a
 * popup whose OK repeats that stage, while a failed parameter or control-file request lets the
 * sequence go on.
 */
#include "host/prepare/game_prepared_mgr.h"

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <optional>

#include "engine/app/application.h"
#include "engine/base/component_registry.h"
#include "engine/base/scene_object.h"
#include "engine/common/text.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"
#include "engine/net/web_request.h"
#include "engine/prefs/prefs.h"
#include "host/core/app_const.h"
#include "host/core/main.h"
#include "host/platform/analytics_sdks.h"
#include "host/prepare/prepare_settings.h"
#include "host/prepare/sequence_request.h"
#include "host/prepare/version_code.h"
#include "host/util/utility.h"

namespace host {
namespace {

constexpr const char* kUpdateTipVersionKey = "UpdateTipVersion";
constexpr double kDynamicParamTimeout = 8.0;

// Analytics are fire and forget: a failing bridge call is logged and the sequence goes on.
template <class Call>
void Report(Call call) {
  try {
    call();
  } catch (const std::exception& e) {
    engine::log::Error(std::string("CGamePreparedMgr: analytics call failed: ") + e.what());
  }
}
void UMengParams(const char* text) {
  Report([&] { CUMengSDK::CustomEventParams(std::string(text)); });
}
void UMengEvent(const char* text) {
  Report([&] { CUMengSDK::CustomEvent(std::string(text)); });
}
void Veltrix(const char* text) {
  Report([&] { CVeltrixAnalyticsSDK::CustomEvent(std::string(text)); });
}

// DYNAMIC_PARAM_URL with {0} = the application's version and {1} = UTC milliseconds.
std::string DynamicParamUrl() {
  std::string url = CAppConst::DYNAMIC_PARAM_URL;
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  const std::string millis =
      std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
  const std::pair<std::string, std::string> places[] = {{"{0}", engine::Application::version()},
                                                        {"{1}", millis}};
  // The places are filled one after the other over the whole text, so a placeholder that occurs
  // twice is replaced twice and one that is absent is skipped.
  for (const auto& [place, value] : places) {
    for (std::size_t at = url.find(place); at != std::string::npos; at = url.find(place, at)) {
      url.replace(at, place.size(), value);
      // Continue behind the inserted value; searching it again would never end if the value
      // contained its own placeholder.
      at += value.size();
    }
  }
  return url;
}

// A missing key and a value of another type both give an empty string: {"data":5} reads like {}
// for "data". Callers therefore treat empty as absent.
std::string JsonString(const nlohmann::json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

int CGamePreparedMgr::curHotUpdateCount() const {
  return m_Transfer ? m_Transfer->curHotUpdateCount() : 0;
}

const std::vector<std::string>& CGamePreparedMgr::needUpdateFiles() const {
  // Static because the method returns a reference, which must outlive the call when there is no
  // transfer yet.
  static const std::vector<std::string> kNone;
  return m_Transfer ? m_Transfer->plan().names : kNone;
}

void CGamePreparedMgr::OnCreate() {
  // A message handled before Start still has its parameters applied, but ContinueAfterParameters
  // then finds no m_Transfer and returns; the routine begun in Start carries the sequence on.
  RegisterMessage("ListenCallBack", [this](const std::string& text) { ListenCallBack(text); });
}

void CGamePreparedMgr::Start() {
  setName("~CGamePreparedMgr");  // the Java side addresses its messages to this name
  m_UIGamePreparedPanel = std::make_unique<CUIGamePreparedPanel>();
  m_UIGamePreparedPanel->Show(sceneObject());
  // IHotUpdateSteps is a private base, so the conversion has to happen here, inside the class;
  // make_unique could not do it from *this.
  IHotUpdateSteps& steps = *this;
  m_Transfer =
      std::make_unique<CHotUpdateTransfer>(*this, steps, HotUpdatePaths::FromApplication());
  UMengParams("dot_init|initname,启动游戏|initid,1");
  Veltrix("init;{\"init_id\":1}");
  m_PreparedState = PreparedState::None;
  StartRoutine(DynamicParamRoutine());
}

// ---- dynamic parameters ----

std::optional<CGamePreparedMgr::CDynamicParam> CGamePreparedMgr::ReadDynamicParam(
    const std::string& json) {
  // Text that is nested too deeply is never parsed and gets the same discarded value as a syntax
  // error. The last argument makes parse return that value instead of throwing.
  const nlohmann::json param = engine::text::JsonTooDeep(json)
                                   ? nlohmann::json(nlohmann::json::value_t::discarded)
                                   : nlohmann::json::parse(json, nullptr, false);
  if (param.is_discarded() || !param.is_object()) {
    engine::log::Error("CGamePreparedMgr: the dynamic parameters are not a JSON object: " + json);
    return std::nullopt;
  }
  return CDynamicParam{JsonString(param, "reviewVersion"), JsonString(param, "updateUrl"),
                       JsonString(param, "gameServerUrl")};
}

void CGamePreparedMgr::ApplyDynamicParam(const CDynamicParam& param, const std::string& received) {
  // Plain text equality: "1.2" and "1.2.0" count as different versions.
  CAppConst::REVIEW_STATE = param.reviewVersion == engine::Application::version();
  CAppConst::UPDATE_URL = param.updateUrl;
  CAppConst::GAME_SERVER_URL = param.gameServerUrl;
  engine::log::Info(received);
  engine::log::Info("Veltrix 提审版本号：" + param.reviewVersion);
  engine::log::Info("Veltrix 热更新地址：" + param.updateUrl);
  engine::log::Info("Veltrix 游戏服地址：" + param.gameServerUrl);
}

engine::Routine CGamePreparedMgr::DynamicParamRoutine() {
  auto request = engine::WebRequest::Get(DynamicParamUrl());
  // The sequence waits for this request unless a Java message arrives first, so the limits keep an
  // unresponsive server from holding up the start.
  request->setTimeout(kDynamicParamTimeout);
  ApplyStallLimits(*request);
  request->Send();
  co_await engine::WaitForRequest(request);
  if (request->error().empty()) {
    // A CDynamicText whose "data" is the JSON text of a CDynamicParam. Anything else keeps
    // the compiled-in settings, like a failed request.
    const std::string& body = request->text();
    const nlohmann::json answer = engine::text::JsonTooDeep(body)
                                      ? nlohmann::json(nlohmann::json::value_t::discarded)
                                      : nlohmann::json::parse(body, nullptr, false);
    // data stays empty for an unparsable answer, for one that is no object and for one without a
    // "data" text, so a single branch below handles them all.
    CDynamicText text;
    if (answer.is_object()) {
      text.data = JsonString(answer, "data");
    }
    if (text.data.empty()) {
      engine::log::Error("CGamePreparedMgr: the ad-link answer has no dynamic parameters: " + body);
    } else if (const auto param = ReadDynamicParam(text.data)) {
      ApplyDynamicParam(*param, body);
    }
  }
  request->Release();
  // Reached after success and failure alike; without it a failed request would leave the panel
  // waiting in state None.
  ContinueAfterParameters();
}

void CGamePreparedMgr::ListenCallBack(const std::string& param) {
  if (!param.empty()) {
    if (const auto p = ReadDynamicParam(param)) {
      ApplyDynamicParam(*p, param);
    }
  }
  // Also runs for an empty or unreadable text: such a message changes no setting but still ends
  // the wait for the parameters.
  ContinueAfterParameters();
}

void CGamePreparedMgr::ContinueAfterParameters() {
  // The sequence runs once: a second delivery of the parameters (network answer and Java
  // message both) must not start a second extraction or version check.
  if (m_ParametersHandled || !m_Transfer) {
    engine::log::Warning(
        "CGamePreparedMgr: the dynamic parameters arrived again; the sequence is already under "
        "way");
    return;
  }
  // Set before the call, because CheckExtractResource may report a skipped extraction, and so
  // start the version check, before it returns. The flag is never reset; the extraction retry gets
  // past it by calling the transfer directly.
  m_ParametersHandled = true;
  m_Transfer->CheckExtractResource();
}

// ---- extraction ----

void CGamePreparedMgr::OnExtractionStart(int count) {
  (void)count;  // the transfer keeps the counters
  // The transfer calls this after it has copied and read the packed file list, so the panel still
  // shows the None step while the lists are being copied.
  m_PreparedState = PreparedState::Decompression;
  UMengParams("dot_init|initname,开始解压|initid,2");
  Veltrix("init;{\"init_id\":2}");
}

void CGamePreparedMgr::OnExtractionEnd() {
  UMengParams("dot_init|initname,解压成功|initid,3");
  Veltrix("init;{\"init_id\":3}");
  CopyFinished();
}

// The retry begins from scratch: ExtractRoutine empties the bundle root and resets its counters,
// so files that were copied before the failure are copied again.
void CGamePreparedMgr::OnExtractionFailed() {
  // A half-filled bundle root must not launch: the user frees room and tries again.
  ShowRetryPopup([](CGamePreparedMgr& mgr) { mgr.m_Transfer->CheckExtractResource(); });
}

void CGamePreparedMgr::OnExtractionSkipped() {
  CopyFinished();
}

// The extracted and the skipped path meet here, so the version check runs in both cases.
void CGamePreparedMgr::CopyFinished() {
  UMengEvent("dot_2");
  m_PreparedState = PreparedState::CheckVersion;
  StartRoutine(VersionCheckRoutine());
}

// ---- version check ----

engine::Routine CGamePreparedMgr::VersionCheckRoutine() {
  m_HotUpdateResourceSize = 0.0f;
  m_Transfer->ClearPlan();
  std::string local;
  try {
    local = CUtility::GetLocalVersion();
  } catch (const std::exception& e) {
    engine::log::Error(std::string("CGamePreparedMgr: no local version: ") + e.what());
  }
  m_ServerInfo.serverVersionCode = local;  // a failed fetch means: no update

  auto request = NewHotUpdateRequest(CAppConst::RealHotUpdateUrl(), kMaxControlFileBytes);
  request->Send();
  co_await engine::WaitForRequest(request);
  if (!request->error().empty()) {
    engine::log::Error("request update_control.txt : " + request->error());
  } else {
    ResolveServerInfo(request->text(), engine::Application::platform(), m_ServerInfo);
  }
  request->Release();
  // A reference into m_ServerInfo, read after the request: when the fetch failed it still holds
  // the local version stored above.
  const std::string& server = m_ServerInfo.serverVersionCode;
  engine::log::Info("本地版本号: " + local);
  engine::log::Info("服务器版本: " + server);

  const engine::Result<VersionOrder> order = CompareVersionCodes(local, server);
  if (!order) {
    engine::log::Error("CGamePreparedMgr: " + order.error() + "; counted as no update");
  }
  // Codes that cannot be compared fall back to NotNewer, so a bad version text leads to the launch
  // and not to an update.
  switch (order.value_or(VersionOrder::NotNewer)) {
    case VersionOrder::Same:
    case VersionOrder::NotNewer:
      Launch();
      break;
    // forcedUpdateState decides: 0 launches without a word, 1 offers the store once per server
    // version, and any other value insists on the store.
    case VersionOrder::RemoteAppNewer:
      if (m_ServerInfo.forcedUpdateState == 0) {
        Launch();
      } else if (m_ServerInfo.forcedUpdateState == 1) {
        // The stored version is the last one the user declined. With "1.3.0" stored, a server at
        // "1.3.0" launches at once, while "1.4.0" asks again. Choosing the store stores nothing,
        // so the popup returns at the next start if the app is still older.
        if (engine::Prefs::GetString(kUpdateTipVersionKey, "") != server) {
          // The callbacks run later, when this component may already be destroyed; they test the
          // Ref before touching it.
          engine::Ref<CGamePreparedMgr> self(this);
          m_UIGamePreparedPanel->ShowPopupPanel(
              2, "7",
              [self] {
                if (self) {
                  engine::Application::OpenURL(self->m_ServerInfo.appStoreUrl);
                }
              },
              [self] {
                if (!self) {
                  return;
                }
                engine::Prefs::SetString(kUpdateTipVersionKey,
                                         self->m_ServerInfo.serverVersionCode);
                self->m_UIGamePreparedPanel->HidePopupPanel();
                self->Launch();
              });
        } else {
          Launch();
        }
      } else {
        // Neither callback launches here, so this run stays in CheckVersion behind the popup.
        engine::Ref<CGamePreparedMgr> self(this);
        m_UIGamePreparedPanel->ShowPopupPanel(
            3, "6",
            [self] {
              if (self) {
                engine::Application::OpenURL(self->m_ServerInfo.appStoreUrl);
              }
            },
            {});
      }
      break;
    case VersionOrder::RemoteResourceNewer:
      // Awaited because HotUpdateStart reads the plan this fills. If the list cannot be fetched,
      // the plan stays empty and HotUpdateStart launches the game.
      co_await m_Transfer->CompareFileLists(m_ServerInfo.hotUpdateFilesUrl,
                                            m_ServerInfo.serverVersionCode);
      HotUpdateStart();
      break;
  }
  co_await engine::NextFrame{};
}

void CGamePreparedMgr::HotUpdateStart() {
  const DownloadPlan& plan = m_Transfer->plan();
  m_HotUpdateResourceSize = plan.totalMiB;
  if (plan.names.empty()) {
    // Nothing to fetch. version.txt stays as it is, unless an earlier start downloaded the
    // files (the journal says so) or was cut off after files.txt: then the lists are finished
    // now. A failed write is logged and tried again at the next start; the files themselves
    // are complete, so the game starts.
    if (m_Transfer->resumedFromJournal()) {
      (void)m_Transfer->WriteCompletion(m_ServerInfo.serverVersionCode);
    } else {
      m_Transfer->FinishInterruptedCompletion(m_ServerInfo.serverVersionCode);
    }
    Launch();
    return;
  }
  UMengParams("dot_init|initname,开始热更|initid,4");
  UMengEvent("dot_4");
  Veltrix("init;{\"init_id\":4}");
  m_Transfer->setCurHotUpdateCount(0);
  m_MaxHotUpdateCount = static_cast<int>(plan.names.size());
  m_PreparedState = PreparedState::HotUpdate;
  // Cleared before StartDownload: the routine can fail on its free-space check before its first
  // wait, and the pause set by that failure must not be overwritten.
  m_DownloadPaused = false;
  m_Transfer->StartDownload(0, m_ServerInfo.hotUpdateResUrl);
}

// ---- download ----

void CGamePreparedMgr::OnDownloadFailed() {
  Veltrix("init;{\"init_id\":6}");
  ShowDownloadFailedPopup();
}

void CGamePreparedMgr::ShowDownloadFailedPopup() {
  // Keeps Update from calling CompleteDownload again on each frame while the bar is full and the
  // popup is open.
  m_DownloadPaused = true;
  ShowRetryPopup([](CGamePreparedMgr& mgr) {
    mgr.m_PreparedState = PreparedState::HotUpdate;
    mgr.m_DownloadPaused = false;
    // Resumes at the first file not yet counted: if 3 of 10 arrived, index 3 is next. After a
    // failed completion write the count is 10, so no file is fetched again and Update repeats the
    // write.
    mgr.m_Transfer->StartDownload(mgr.m_Transfer->curHotUpdateCount(),
                                  mgr.m_ServerInfo.hotUpdateResUrl);
  });
}

void CGamePreparedMgr::ShowRetryPopup(std::function<void(CGamePreparedMgr&)> retry) {
  engine::Ref<CGamePreparedMgr> self(this);
  m_UIGamePreparedPanel->ShowPopupPanel(1, "8",
                                        [self, retry = std::move(retry)] {
                                          if (!self) {
                                            return;
                                          }
                                          // Hidden before the retry, so that a popup raised by a
                                          // retry that fails at once is not closed again.
                                          self->m_UIGamePreparedPanel->HidePopupPanel();
                                          retry(*self);
                                        },
                                        {});
}

// Update calls this on a frame with a full bar. Both ways out stop a repeat on the next frame:
// Launch changes the state, the popup sets m_DownloadPaused.
void CGamePreparedMgr::CompleteDownload() {
  if (!m_Transfer->WriteCompletion(m_ServerInfo.serverVersionCode)) {
    // The lists could not be written (disk full, say): handled as a failed download, so the
    // user can retry once there is room.
    Veltrix("init;{\"init_id\":6}");
    ShowDownloadFailedPopup();
    return;
  }
  // Only starts the launch routine, which waits first, so the success events below are reported
  // before the framework starts.
  Launch();
  UMengParams("dot_init|initname,热更成功|initid,5");
  Veltrix("init;{\"init_id\":5}");
}

// ---- launch ----

void CGamePreparedMgr::Launch() {
  m_PreparedState = PreparedState::Prepared;
  StartRoutine(LaunchRoutine());
}

engine::Routine CGamePreparedMgr::LaunchRoutine() {
  // The state is already Prepared, so frames during this wait show the final step.
  co_await engine::WaitSeconds{0.1};
  sceneObject().SetActive(false);  // the panel goes, and with it this component's frame work
  // Sent after the panel is switched off, so that no progress report follows the one marked done.
  NotifyLaunch();
  if (CMain* main = CMain::Instance()) {
    main->Init();
  } else {
    engine::log::Error("CGamePreparedMgr: there is no CMain to start");
  }
}

void RegisterPrepareComponents() {
  MORNA_REGISTER_COMPONENT(CGamePreparedMgr);
}

}  // namespace host
