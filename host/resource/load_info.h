// The request side of the resource manager: EResType (a tag the caller chooses and gets back),
// the load-completion callback, and CLoadInfo, one load request that the caller creates and
// fills.
#pragma once

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/bundle.h"
#include "engine/common/enum_names.h"

namespace host {

// Carried by requests and records and handed back to callbacks; the manager never reads it.
enum class EResType : std::int32_t {
  None = 0,
  UI = 1,
  Font = 2,
  GameObject = 3,
  Atlas = 4,
  Texture = 5,
  Sprite = 6,
  Scene = 7,
};

// Called when a request completes: the request's resource name, the loaded bundle (nullptr
// when there is none), its resource type, and its otherInfo unchanged.
using LoadCompletedDelegate =
    std::function<void(const std::string& resName, const std::shared_ptr<engine::Bundle>& ab,
                       EResType resType, const std::vector<std::any>& otherInfo)>;

// One load request. Every field is the caller's to set; the manager lower-cases
// assetBundleName in place for asynchronous requests.
class CLoadInfo {
 public:
  // Not read or written by the manager; free for the caller.
  std::shared_ptr<engine::Bundle> assetBundle;
  // The bundle's name: the key under which the manager records it.
  std::string assetBundleName;
  // The resource the caller wants from the bundle; stored on the record, passed back.
  std::string resName;
  // The full path the bundle is opened from (callers of LoadResObject fill it).
  std::string assetBundlePath;
  EResType resType = EResType::None;
  // May be empty.
  LoadCompletedDelegate loadCompleted;
  // Passed back to the callback unchanged (scripts put any Lua values here).
  std::vector<std::any> otherInfo;
};

}  // namespace host

MORNA_ENUM_NAMES(host::EResType, {host::EResType::None, "None"}, {host::EResType::UI, "UI"},
                 {host::EResType::Font, "Font"}, {host::EResType::GameObject, "GameObject"},
                 {host::EResType::Atlas, "Atlas"}, {host::EResType::Texture, "Texture"},
                 {host::EResType::Sprite, "Sprite"}, {host::EResType::Scene, "Scene"});
