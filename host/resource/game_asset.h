// CGameAsset: the resource manager's record of one loaded bundle — its name, the resource name
// and type of the request that made or last revived it, the bundle, and a reference count.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/assets/bundle.h"
#include "host/resource/load_info.h"

namespace host {

class CGameAsset {
 public:
  CGameAsset(std::string assetBundleName, std::string resName, EResType resType,
             std::shared_ptr<engine::Bundle> assetBundle)
      : assetBundleName(std::move(assetBundleName)),
        resName(std::move(resName)),
        resType(resType),
        assetBundle(std::move(assetBundle)) {}

  std::string assetBundleName;
  std::string resName;
  EResType resType = EResType::None;
  // The loaded bundle; nullptr once unloaded.
  std::shared_ptr<engine::Bundle> assetBundle;

  std::int32_t refCount() const { return m_RefCount; }
  std::int32_t AddRef() { return ++m_RefCount; }
  std::int32_t SubRef() { return --m_RefCount; }
  // Unloads the bundle with every asset loaded from it, then forgets it.
  void Unload();

 private:
  std::int32_t m_RefCount = 0;
};

}  // namespace host
