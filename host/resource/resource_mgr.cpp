#include "host/resource/resource_mgr.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>
#include <filesystem>

#include "engine/assets/builtin_resources.h"
#include "engine/common/text.h"
#include "engine/log/log.h"
#include "host/core/app_const.h"

namespace host {
namespace {

constexpr std::string_view kPrefix = "CResourceMgr Error : ";

// Keeps a name on the stack of bundles whose dependencies are being loaded or released, so
// that a manifest naming a cycle cannot recurse for ever.
class StackEntry {
 public:
  StackEntry(std::vector<std::string_view>& stack, std::string_view name) : m_Stack(stack) {
    m_Stack.push_back(name);
  }
  ~StackEntry() { m_Stack.pop_back(); }
  StackEntry(const StackEntry&) = delete;
  StackEntry& operator=(const StackEntry&) = delete;

 private:
  std::vector<std::string_view>& m_Stack;
};

bool OnStack(const std::vector<std::string_view>& stack, std::string_view name) {
  return std::find(stack.begin(), stack.end(), name) != stack.end();
}

}  // namespace

CResourceMgr* CResourceMgr::Instance() {
  return InstanceOf(s_Instance, "CResourceMgr");
}

std::string CResourceMgr::BundlePath(std::string_view name) {
  return CAppConst::AssetBundleRootPath() + std::string(name);
}

void CResourceMgr::Init() {
  const std::string path = BundlePath(engine::kManifestBundleName);
  m_ABManifest.reset();
  if (m_ManifestBundle) {
    m_ManifestBundle->Unload(true);
  }
  engine::Result<std::shared_ptr<engine::Bundle>> opened = engine::Bundle::Open(path);
  m_ManifestBundle = opened.value_or(nullptr);
  if (!opened) {
    engine::log::Error(
        fmt::format("{}manifest {} cannot be opened ({}); bundles load without "
                    "dependencies",
                    kPrefix, path, opened.error()));
    return;
  }
  engine::Result<engine::BundleManifest> manifest =
      engine::BundleManifest::FromBundle(*m_ManifestBundle);
  if (!manifest) {
    engine::log::Error(
        fmt::format("{}manifest {} cannot be read ({}); bundles load without "
                    "dependencies",
                    kPrefix, path, manifest.error()));
    return;
  }
  m_ABManifest = std::make_unique<const engine::BundleManifest>(std::move(*manifest));
}

const std::vector<std::string>& CResourceMgr::Dependencies(std::string_view name) const {
  static const std::vector<std::string> kNone;
  return m_ABManifest ? m_ABManifest->GetAllDependencies(name) : kNone;
}

// ---- loading ----

void CResourceMgr::LoadResObject(const std::shared_ptr<CLoadInfo>& loadInfo, bool isAsync) {
  if (!loadInfo) {
    engine::log::Error(fmt::format("{}LoadResObject was given no request", kPrefix));
    return;
  }
  if (isAsync) {
    LoadAsync(loadInfo, false);
  } else {
    const std::string name = loadInfo->assetBundleName;
    LoadSync(name, loadInfo->resName, loadInfo->resType, loadInfo.get());
  }
}

std::shared_ptr<engine::Bundle> CResourceMgr::LoadAssetBundle(std::string_view abName) {
  const std::string name = engine::text::ToLowerAscii(abName);
  CGameAsset* record = LoadSync(name, {}, EResType::None, nullptr);
  return record != nullptr ? record->assetBundle : nullptr;
}

CGameAsset* CResourceMgr::LoadSync(const std::string& name, std::string_view resName,
                                   EResType resType, const CLoadInfo* info) {
  if (OnStack(m_LoadStack, name)) {
    engine::log::Error(fmt::format("{}{} depends on itself in the manifest", kPrefix, name));
    return nullptr;
  }
  if (const auto& dependencies = Dependencies(name); !dependencies.empty()) {
    // Dependency requests carry no callback, so nothing can replace the manifest meanwhile.
    StackEntry entry(m_LoadStack, name);
    for (const std::string& dependency : dependencies) {
      LoadSync(dependency, {}, EResType::None, nullptr);
    }
  }
  auto it = m_GameAssets.find(name);
  if (it == m_GameAssets.end()) {
    if (Revive(name, resName, resType)) {
      it = m_GameAssets.find(name);
    } else {
      const std::string path = info != nullptr ? info->assetBundlePath : BundlePath(name);
      auto bundle = OpenNow(name, path);
      if (!bundle) {
        return nullptr;  // logged; no record, no callback
      }
      it = m_GameAssets
               .emplace(name, std::make_shared<CGameAsset>(name, std::string(resName), resType,
                                                           std::move(bundle)))
               .first;
    }
  }
  CGameAsset* record = it->second.get();
  if (info == nullptr || !info->loadCompleted) {
    record->AddRef();  // the common case of typed loaders and dependencies: no callback
    return record;
  }
  std::shared_ptr<CGameAsset> keep = it->second;  // the callback may release it
  Complete(name, info);
  return m_GameAssets.contains(name) ? record : nullptr;
}

std::shared_ptr<engine::Bundle> CResourceMgr::OpenNow(const std::string& name,
                                                      const std::string& path) {
  std::shared_ptr<engine::Bundle> bundle;
  std::string error;
  auto running = m_AbRequest.find(name);
  if (running != m_AbRequest.end() && running->second->path() == path) {
    // The file is being opened in the background already: take that open's result.
    running->second->Wait();
    bundle = running->second->bundle();
    error = running->second->error();
  } else {
    engine::Result<std::shared_ptr<engine::Bundle>> opened = engine::Bundle::Open(path);
    bundle = opened.value_or(nullptr);
    error = opened.error();
  }
  if (!bundle) {
    ReportMissing(name, path, error);
  }
  return bundle;
}

void CResourceMgr::ReportMissing(const std::string& name, const std::string& path,
                                 const std::string& reason) const {
  engine::log::Error(fmt::format("{}{} non-existent", kPrefix, name));
  std::error_code ec;
  if (std::filesystem::exists(path, ec)) {
    engine::log::Warning(
        fmt::format("CResourceMgr: {} is not a readable bundle ({})", path, reason));
  } else {
    // The line above is the host's own; this one says where to look.
    engine::log::Info(fmt::format("CResourceMgr: looked for the bundle file {}", path));
  }
}

void CResourceMgr::LoadAsync(const std::shared_ptr<CLoadInfo>& info, bool isDependency) {
  info->assetBundleName = engine::text::ToLowerAscii(info->assetBundleName);
  const std::string name = info->assetBundleName;
  if (OnStack(m_LoadStack, name)) {
    engine::log::Error(fmt::format("{}{} depends on itself in the manifest", kPrefix, name));
    return;
  }
  const bool pending = !m_GameAssets.contains(name) && !m_DelGameAssets.contains(name) &&
                       (IsQueued(name) || m_AsyncLoadingList.contains(name));
  if (pending && !isDependency) {
    // A caller's second request is dropped before its dependencies are requested: it takes no
    // reference anywhere, so one release still balances the request that was kept.
    return;
  }
  {
    StackEntry entry(m_LoadStack, name);
    for (const std::string& dependency : Dependencies(name)) {
      auto request = std::make_shared<CLoadInfo>();
      request->assetBundleName = dependency;
      request->assetBundlePath = BundlePath(dependency);
      LoadAsync(request, true);
    }
  }
  if (m_GameAssets.contains(name) || Revive(name, info->resName, info->resType)) {
    Complete(name, info.get());
    return;
  }
  if (IsQueued(name) || m_AsyncLoadingList.contains(name)) {
    // A dependency request still takes its reference when the load completes (as its own
    // dependencies did above), or the releases of the bundles that needed it would not balance.
    ++m_PendingDependencyRefs[name];
    return;
  }
  m_AsyncLoadInfos.push_back({name, info});
  SetFrameCallWanted(engine::FrameCall::Update, true);
}

bool CResourceMgr::Revive(const std::string& name, std::string_view resName, EResType resType) {
  auto it = m_DelGameAssets.find(name);
  if (it == m_DelGameAssets.end()) {
    return false;
  }
  std::shared_ptr<CGameAsset> record = std::move(it->second.record);
  m_DelGameAssets.erase(it);
  record->resName = std::string(resName);
  record->resType = resType;
  m_GameAssets.emplace(name, std::move(record));
  return true;
}

void CResourceMgr::Complete(const std::string& name, const CLoadInfo* info) {
  auto it = m_GameAssets.find(name);
  if (it == m_GameAssets.end()) {
    return;
  }
  std::shared_ptr<CGameAsset> record = it->second;  // the callback may release it
  record->AddRef();
  if (info != nullptr && info->loadCompleted) {
    info->loadCompleted(info->resName, record->assetBundle, info->resType, info->otherInfo);
  }
}

void CResourceMgr::CompleteQueued(const std::string& name, const CLoadInfo& info) {
  auto pending = m_PendingDependencyRefs.find(name);
  if (pending != m_PendingDependencyRefs.end()) {
    const int extra = pending->second;
    m_PendingDependencyRefs.erase(pending);
    if (auto it = m_GameAssets.find(name); it != m_GameAssets.end()) {
      for (int i = 0; i < extra; ++i) {
        it->second->AddRef();
      }
    }
  }
  try {
    Complete(name, &info);
  } catch (...) {
    // An exception line with the script's traceback, as for every other script callback.
    engine::log::CurrentException(fmt::format("{}the load callback of {} failed", kPrefix, name));
  }
}

// ---- typed loaders ----

std::shared_ptr<engine::Asset> CResourceMgr::LoadObject(std::string_view abName,
                                                        std::string_view resName) {
  CGameAsset* record =
      LoadSync(engine::text::ToLowerAscii(abName), resName, EResType::None, nullptr);
  if (record == nullptr || !record->assetBundle) {
    return nullptr;
  }
  return record->assetBundle->LoadAsset(resName);
}

std::shared_ptr<engine::Sprite> CResourceMgr::LoadSprite(std::string_view abName,
                                                         std::string_view spriteName) {
  return LoadResOfAssetBundle<engine::Sprite>(abName, spriteName);
}

engine::SceneObject* CResourceMgr::LoadGameObject(std::string_view abName,
                                                  std::string_view objName) {
  auto asset = LoadResOfAssetBundle<engine::SceneObjectTemplate>(abName, objName);
  return asset ? asset->root() : nullptr;
}

std::shared_ptr<engine::AudioClip> CResourceMgr::LoadAudio(std::string_view abName,
                                                           std::string_view audioName) {
  return LoadResOfAssetBundle<engine::AudioClip>(abName, audioName);
}

std::shared_ptr<engine::TextAsset> CResourceMgr::ResLoadTextAsset(std::string_view resPath) {
  return engine::BuiltinResources::LoadText(resPath);
}

// ---- release ----

void CResourceMgr::UnloadAssetBundle(std::string_view abName) {
  const std::string name = engine::text::ToLowerAscii(abName);
  if (!m_GameAssets.contains(name)) {
    engine::log::Error(fmt::format("{}{} non - existent", kPrefix, name));
    return;
  }
  if (OnStack(m_LoadStack, name)) {
    engine::log::Error(fmt::format("{}{} depends on itself in the manifest", kPrefix, name));
    return;
  }
  {
    StackEntry entry(m_LoadStack, name);
    for (const std::string& dependency : Dependencies(name)) {
      UnloadAssetBundle(dependency);
    }
  }
  auto it = m_GameAssets.find(name);
  if (it == m_GameAssets.end()) {
    return;
  }
  if (it->second->SubRef() <= 0) {
    Waiting waiting{std::move(it->second), ++m_ReleaseCounter};
    m_GameAssets.erase(it);
    m_DelGameAssets.emplace(name, std::move(waiting));
    SetFrameCallWanted(engine::FrameCall::Update, true);
  }
}

// ---- the per-frame step and its routines ----

void CResourceMgr::Update() {
  // A routine that its owner's deactivation stopped leaves no load or pass behind.
  if (m_CurLoadInfoTask && !m_LoadRoutine.running()) {
    for (const auto& [name, running] : m_AsyncLoadingList) {
      m_AbRequest.erase(name);
    }
    m_AsyncLoadingList.clear();
    m_CurLoadInfoTask.reset();
  }
  if (m_IsDeleting && !m_UnloadRoutine.running()) {
    m_IsDeleting = false;
  }

  if (!m_CurLoadInfoTask && !m_AsyncLoadInfos.empty()) {
    Queued next = std::move(m_AsyncLoadInfos.front());
    m_AsyncLoadInfos.pop_front();
    if (m_GameAssets.contains(next.name) ||
        Revive(next.name, next.info->resName, next.info->resType)) {
      // Loaded (or waiting for unload) meanwhile by a synchronous load: complete it from the
      // record instead of opening the file again.
      CompleteQueued(next.name, *next.info);
    } else {
      m_CurLoadInfoTask = next.info;
      m_AsyncLoadingList[next.name] = 1;
      m_LoadRoutine = StartRoutine(LoadAssetBundleByAsync(next.info, next.name));
      if (m_LoadRoutine.empty()) {  // refused (inactive manager): give the request up
        m_CurLoadInfoTask.reset();
        m_AsyncLoadingList.erase(next.name);
        m_PendingDependencyRefs.erase(next.name);
      }
    }
  }

  if (!m_IsDeleting && !m_DelGameAssets.empty()) {
    m_IsDeleting = true;
    m_UnloadRoutine = StartRoutine(UnloadDelAssetBundle());
    if (m_UnloadRoutine.empty()) {
      m_IsDeleting = false;
    }
  }
  // With no load or unload running or waiting, the frame leaves this manager out until a
  // request or a release gives it work again.
  SetFrameCallWanted(engine::FrameCall::Update, m_CurLoadInfoTask || m_IsDeleting ||
                                                    !m_AsyncLoadInfos.empty() ||
                                                    !m_DelGameAssets.empty());
}

engine::Routine CResourceMgr::LoadAssetBundleByAsync(std::shared_ptr<CLoadInfo> info,
                                                     std::string name) {
  auto request = engine::Bundle::OpenAsync(info->assetBundlePath);
  m_AbRequest[name] = request;
  // A named wait, not a temporary operand: GCC 12 destroys the lambda of a temporary
  // co_await operand twice (its captured request would be released one time too many).
  engine::WaitUntil opened{[request] { return request->isDone(); }};
  co_await std::move(opened);

  std::shared_ptr<engine::Bundle> bundle = request->bundle();
  if (m_GameAssets.contains(name) || Revive(name, info->resName, info->resType)) {
    // A synchronous load recorded the bundle while this one ran; keep that record (and close
    // this open if it was a second one).
    const auto& record = m_GameAssets.find(name)->second;
    if (bundle && bundle != record->assetBundle) {
      bundle->Unload(true);
    }
    CompleteQueued(name, *info);
  } else if (bundle && bundle->isLoaded()) {
    m_GameAssets.emplace(name,
                         std::make_shared<CGameAsset>(name, info->resName, info->resType, bundle));
    CompleteQueued(name, *info);
  } else {
    ReportMissing(name, info->assetBundlePath, request->error());
    m_PendingDependencyRefs.erase(name);
  }
  m_CurLoadInfoTask.reset();
  m_AbRequest.erase(name);
  m_AsyncLoadingList.erase(name);
}

engine::Routine CResourceMgr::UnloadDelAssetBundle() {
  co_await engine::NextFrame{};
  std::vector<std::pair<std::uint64_t, std::string>> snapshot;
  for (const auto& [name, waiting] : m_DelGameAssets) {
    snapshot.emplace_back(waiting.order, name);
  }
  std::sort(snapshot.begin(), snapshot.end());
  for (const auto& [order, name] : snapshot) {
    auto it = m_DelGameAssets.find(name);
    if (it == m_DelGameAssets.end()) {
      continue;  // revived meanwhile
    }
    std::shared_ptr<CGameAsset> record = std::move(it->second.record);
    m_DelGameAssets.erase(it);
    record->Unload();
    co_await engine::NextFrame{};
  }
  m_IsDeleting = false;
}

// ---- state ----

const CGameAsset* CResourceMgr::FindLoaded(std::string_view name) const {
  auto it = m_GameAssets.find(name);
  return it != m_GameAssets.end() ? it->second.get() : nullptr;
}

const CGameAsset* CResourceMgr::FindWaitingForUnload(std::string_view name) const {
  auto it = m_DelGameAssets.find(name);
  return it != m_DelGameAssets.end() ? it->second.record.get() : nullptr;
}

bool CResourceMgr::IsQueued(std::string_view name) const {
  return std::any_of(m_AsyncLoadInfos.begin(), m_AsyncLoadInfos.end(),
                     [&](const Queued& q) { return q.name == name; });
}

bool CResourceMgr::IsLoading(std::string_view name) const {
  return m_AsyncLoadingList.contains(name);
}

}  // namespace host
