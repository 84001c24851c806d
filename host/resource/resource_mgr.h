// CResourceMgr: loads resource bundles from the bundle root together with every bundle they
// depend on (from the manifest bundle "StreamingAssets"), keeps one reference-counted record per
// loaded bundle, and unloads a released bundle a few frames later, one per frame. Loads are
// synchronous, or asynchronous through a queue served one at a time by the manager's own
// per-frame step. A manager component on "CResourceMgr" under "MgrRoot". Main thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/audio_clip.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/assets/bundle_open_request.h"
#include "engine/assets/scene_object_template.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/base/ref.h"
#include "engine/common/text.h"
#include "engine/loop/routine.h"
#include "host/core/mgr_base.h"
#include "host/resource/game_asset.h"
#include "host/resource/load_info.h"

namespace host {

class CResourceMgr : public CMgrBase {
 public:
  // The manager, created on first access under "MgrRoot" (not initialised here).
  static CResourceMgr* Instance();

  // Opens the manifest bundle at bundle root + "StreamingAssets" and reads the manifest; the
  // bundle stays open. A missing or unreadable manifest is one error line, after which bundles
  // load without dependencies.
  void Init();

  // isAsync false: loads now (the request's name and path are used as they are). isAsync true:
  // lower-cases the request's name, then completes it at once when the bundle is loaded or
  // waiting for unload, drops it when a request for that bundle is queued or loading, and
  // queues it otherwise. Either way the bundle's dependencies are requested first.
  void LoadResObject(const std::shared_ptr<CLoadInfo>& loadInfo, bool isAsync);
  // Synchronous load of bundle root + lower-cased name; the record's bundle (nullptr when the
  // file yields none).
  std::shared_ptr<engine::Bundle> LoadAssetBundle(std::string_view abName);

  // Typed loaders: a synchronous load of the bundle (one more reference each call), then the
  // asset of that kind and name out of it; nullptr when there is none.
  template <engine::AssetType T>
  std::shared_ptr<T> LoadResOfAssetBundle(std::string_view abName, std::string_view resName);
  std::shared_ptr<engine::Asset> LoadObject(std::string_view abName, std::string_view resName);
  std::shared_ptr<engine::Sprite> LoadSprite(std::string_view abName, std::string_view spriteName);
  // The template's root object in the storage scene (clone it to use it), or nullptr.
  engine::SceneObject* LoadGameObject(std::string_view abName, std::string_view objName);
  std::shared_ptr<engine::AudioClip> LoadAudio(std::string_view abName, std::string_view audioName);

  // A text asset of the built-in resources (D/builtin); no bundles, no counts.
  std::shared_ptr<engine::TextAsset> ResLoadTextAsset(std::string_view resPath);

  // Releases one reference of the lower-cased name and, first, one of each dependency. A name
  // that is not loaded logs "CResourceMgr Error : NAME non - existent" and changes nothing.
  void UnloadAssetBundle(std::string_view abName);

  // The per-frame step: takes one queued request when no load runs, and starts an unload pass
  // when bundles wait for unload and none runs.
  void Update() override;

  // ---- state, for diagnostics and tests ----
  const CGameAsset* FindLoaded(std::string_view name) const;
  const CGameAsset* FindWaitingForUnload(std::string_view name) const;
  bool IsQueued(std::string_view name) const;
  bool IsLoading(std::string_view name) const;
  std::size_t queuedCount() const { return m_AsyncLoadInfos.size(); }
  std::size_t loadedCount() const { return m_GameAssets.size(); }
  std::size_t waitingForUnloadCount() const { return m_DelGameAssets.size(); }
  bool isDeleting() const { return m_IsDeleting; }
  bool hasManifest() const { return m_ABManifest != nullptr; }
  const std::shared_ptr<CLoadInfo>& currentTask() const { return m_CurLoadInfoTask; }

 private:
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept {
      return std::hash<std::string_view>{}(s);
    }
  };
  template <class V>
  using NameMap = std::unordered_map<std::string, V, NameHash, std::equal_to<>>;

  struct Waiting {
    std::shared_ptr<CGameAsset> record;
    std::uint64_t order = 0;  // when it started waiting: unload passes go oldest first
  };
  struct Queued {
    std::string name;  // lower case, as it was checked when queued
    std::shared_ptr<CLoadInfo> info;
  };

  // The bundle file of a name: bundle root + name.
  static std::string BundlePath(std::string_view name);
  const std::vector<std::string>& Dependencies(std::string_view name) const;

  // Synchronous load of `name`; `info` (may be null) supplies the path, callback and extra
  // values of a caller's request. The record afterwards, or nullptr when there is none.
  CGameAsset* LoadSync(const std::string& name, std::string_view resName, EResType resType,
                       const CLoadInfo* info);
  void LoadAsync(const std::shared_ptr<CLoadInfo>& info, bool isDependency);
  // Moves a waiting record back to the loaded ones with the request's name and type.
  bool Revive(const std::string& name, std::string_view resName, EResType resType);
  // Adds one reference to the record of `name` and runs the request's callback.
  void Complete(const std::string& name, const CLoadInfo* info);
  // Completion inside the frame's own step: also applies the references of dependency
  // requests that arrived while the load was queued or running; a failing callback is logged.
  void CompleteQueued(const std::string& name, const CLoadInfo& info);
  // Opens a bundle file for a synchronous load; waits for a running open of the same file
  // instead of opening it a second time.
  std::shared_ptr<engine::Bundle> OpenNow(const std::string& name, const std::string& path);
  void ReportMissing(const std::string& name, const std::string& path,
                     const std::string& reason) const;

  engine::Routine LoadAssetBundleByAsync(std::shared_ptr<CLoadInfo> info, std::string name);
  engine::Routine UnloadDelAssetBundle();

  static inline engine::Ref<CResourceMgr> s_Instance;

  std::shared_ptr<engine::Bundle> m_ManifestBundle;
  std::unique_ptr<const engine::BundleManifest> m_ABManifest;
  NameMap<std::shared_ptr<CGameAsset>> m_GameAssets;
  NameMap<Waiting> m_DelGameAssets;
  bool m_IsDeleting = false;
  NameMap<std::shared_ptr<engine::BundleOpenRequest>> m_AbRequest;
  std::deque<Queued> m_AsyncLoadInfos;
  NameMap<int> m_AsyncLoadingList;
  std::shared_ptr<CLoadInfo> m_CurLoadInfoTask;

  // Dependency requests for a bundle that was queued or loading already: each still holds a
  // reference once that load completes, so that releasing the bundles that needed it balances.
  NameMap<int> m_PendingDependencyRefs;
  std::vector<std::string_view> m_LoadStack;  // names whose dependencies are being loaded
  std::uint64_t m_ReleaseCounter = 0;
  engine::RoutineHandle m_LoadRoutine;
  engine::RoutineHandle m_UnloadRoutine;
};

template <engine::AssetType T>
std::shared_ptr<T> CResourceMgr::LoadResOfAssetBundle(std::string_view abName,
                                                      std::string_view resName) {
  CGameAsset* record =
      LoadSync(engine::text::ToLowerAscii(abName), resName, EResType::None, nullptr);
  if (record == nullptr || !record->assetBundle) {
    return nullptr;
  }
  return record->assetBundle->LoadAsset<T>(resName);
}

}  // namespace host
