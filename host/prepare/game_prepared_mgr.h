// CGamePreparedMgr: the start-up sequence, a component on the root of the preparation panel.
// It reports the start to analytics, asks the ad-link service for the dynamic parameters,
// extracts the packed files on the first start of an application version, reads the remote
// control file and compares versions, then launches, asks for a store update, or downloads the
// changed files; at the end it hides the panel and starts the framework (CMain::Init). Each
// frame it shows the step and the progress on the panel.
#pragma once

#include <functional>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/component.h"
#include "engine/loop/routine.h"
#include "host/prepare/control_file.h"
#include "host/prepare/hot_update_transfer.h"
#include "host/prepare/ui_game_prepared_panel.h"

namespace host {

class CGamePreparedMgr : public engine::Component, private IHotUpdateSteps {
 public:
  enum class PreparedState : std::int32_t {
    None = 0,           // waiting for the dynamic parameters
    Decompression = 1,  // copying the packed files to the bundle root
    CheckVersion = 2,   // the control file, the versions, the remote file list
    HotUpdate = 3,      // downloading changed files
    Prepared = 4,       // done; launching
  };

  // The record the ad-link service answers with; only `data` is used: the JSON text of a
  // CDynamicParam.
  struct CDynamicText {
    std::int32_t code = 0;
    std::string data;
    std::string message;
  };
  struct CDynamicParam {
    std::string reviewVersion;
    std::string updateUrl;
    std::string gameServerUrl;
  };

  // The dynamic parameters as a message from the Java side (the JSON of a CDynamicParam). A
  // non-empty text is applied as the network answer is; then the sequence goes on from the
  // extraction check (once: a second delivery only applies its parameters).
  void ListenCallBack(const std::string& param);

  void OnCreate() override;
  void Start() override;
  void Update() override;  // the progress step

  // ---- state, for the panel and for tests ----
  PreparedState preparedState() const { return m_PreparedState; }
  CUIGamePreparedPanel* panel() const { return m_UIGamePreparedPanel.get(); }
  CHotUpdateTransfer* transfer() const { return m_Transfer.get(); }
  const HotUpdateInfo& serverInfo() const { return m_ServerInfo; }
  int curHotUpdateCount() const;
  int maxHotUpdateCount() const { return m_MaxHotUpdateCount; }
  float hotUpdateResourceSize() const { return m_HotUpdateResourceSize; }
  const std::vector<std::string>& needUpdateFiles() const;

  // "{0:N}": group separators and two decimals ("1,234.50").
  static std::string FormatNumber(double value);
  // The hot-update bar's fill after a frame of `deltaTime` seconds, with `cur` of `max` files
  // downloaded: it chases cur / max at least 8 files per second, faster the further it lags,
  // and stops at cur / max, so a long frame cannot fill it while a file is still on its way.
  // Nothing when the fill has caught up (the bar and its text stay as they are).
  static std::optional<float> ChaseFill(float fill, int cur, int max, double deltaTime);

  // Told what the panel shows whenever the progress step updates it (the step text, the bar's
  // fill from 0 to 1, the bar's text), and once with `done` when the sequence launches the game.
  // A headless run on a terminal draws it as one live line.
  using ProgressObserver =
      std::function<void(const std::string& step, float fill, const std::string& text, bool done)>;
  static void SetProgressObserver(ProgressObserver observer);

 private:
  // IHotUpdateSteps
  void OnExtractionStart(int count) override;
  void OnExtractionEnd() override;
  void OnExtractionFailed() override;
  void OnExtractionSkipped() override;
  void OnDownloadFailed() override;

  static std::optional<CDynamicParam> ReadDynamicParam(const std::string& json);
  static void ApplyDynamicParam(const CDynamicParam& param, const std::string& received);
  void ContinueAfterParameters();
  void CopyFinished();
  void HotUpdateStart();
  void Launch();
  void CompleteDownload();
  void ShowDownloadFailedPopup();
  // Popup 1 (text key "8"); its OK hides it and runs `retry`.
  void ShowRetryPopup(std::function<void(CGamePreparedMgr&)> retry);
  void SetProgress(std::string_view stepKey, float fill, std::string text);
  void NotifyLaunch();
  void NotifyProgress() const;  // tells the observer what the panel shows now
  engine::Routine DynamicParamRoutine();
  engine::Routine VersionCheckRoutine();
  engine::Routine LaunchRoutine();

  PreparedState m_PreparedState = PreparedState::None;
  std::unique_ptr<CUIGamePreparedPanel> m_UIGamePreparedPanel;
  std::unique_ptr<CHotUpdateTransfer> m_Transfer;  // the counters and lists of the transfer
  int m_MaxHotUpdateCount = 0;
  float m_HotUpdateResourceSize = 0.0f;
  HotUpdateInfo m_ServerInfo;        // m_ServerVersionCode, m_HotUpdateResUrl, ...
  bool m_ParametersHandled = false;  // the sequence went on past the dynamic parameters
  bool m_DownloadPaused = false;     // popup 1 is waiting for its OK
};

void RegisterPrepareComponents();

}  // namespace host
