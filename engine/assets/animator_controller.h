// AnimatorController: the states an animator can be in, each playing one clip at a speed, and
// the state it starts in. Plain data, shared by every animator that uses it; the animator
// (engine/animation) keeps the per-object playing state.
//
// File form (`NAME.controller.json`):
//   {"defaultState": "idle",
//    "states": [{"name": "idle", "clip": {"asset": "idle"}, "speed": 1},
//               {"name": "hit", "clip": {"bundle": "fx", "asset": "hit"}}]}
// A clip reference without "bundle" names a clip of the controller's own bundle. "speed"
// defaults to 1; "defaultState" to the first state.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/animation_clip.h"
#include "engine/assets/asset.h"
#include "engine/base/field_value.h"
#include "engine/common/result.h"

namespace engine {

struct AnimatorControllerState {
  std::string name;
  std::shared_ptr<AnimationClip> clip;
  AssetRef clipRef;  // as read (empty when set in code)
  float speed = 1.0f;
};

class AnimatorController : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Controller;

  explicit AnimatorController(std::string name);

  // Reads the file form: at least one state, names non-empty and distinct, speeds finite, a
  // default state that is one of them. Clip references stay unresolved (the bundle that loads
  // the controller resolves them).
  static Result<std::shared_ptr<AnimatorController>> Parse(std::string name, std::string_view json);

  const std::vector<AnimatorControllerState>& states() const { return m_States; }
  // The state of that name, nullptr when there is none.
  const AnimatorControllerState* FindState(std::string_view name) const;
  // Adds a state or replaces the clip and speed of the one of that name.
  void SetState(std::string name, std::shared_ptr<AnimationClip> clip, float speed = 1.0f);
  const std::string& defaultState() const { return m_DefaultState; }
  void setDefaultState(std::string name) { m_DefaultState = std::move(name); }
  std::vector<std::string> stateNames() const;

 protected:
  void ReleaseData() override;

 private:
  friend class AssetDecoder;  // resolves the clip references after Parse

  std::vector<AnimatorControllerState> m_States;
  std::string m_DefaultState;
};

}  // namespace engine
