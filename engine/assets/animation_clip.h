// AnimationClip: a clip's length and its events (a time and the name of the function to call
// then). Plain data here; the animator that plays clips and fires events reads it.
//
// File form (`NAME.anim.json`):
//   {"length": 1.5, "events": [{"time": 0.5, "function": "OnHit"}]}
// Events are kept in time order (events at the same time in file order).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/common/result.h"

namespace engine {

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  friend bool operator==(const AnimationEvent&, const AnimationEvent&) = default;
};

class AnimationClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Animation;

  explicit AnimationClip(std::string name, float length = 0.0f);

  // Reads the file form: the length must be a number of zero or more, every event needs a
  // time within 0..length and a non-empty function name.
  static Result<std::shared_ptr<AnimationClip>> Parse(std::string name, std::string_view json);

  float length() const { return m_Length; }
  void setLength(float seconds) { m_Length = seconds; }
  const std::vector<AnimationEvent>& events() const { return m_Events; }
  // Inserts the event at its place in time order (after events of the same time).
  void AddEvent(AnimationEvent event);

 protected:
  void ReleaseData() override { m_Events.clear(); }

 private:
  float m_Length = 0.0f;
  std::vector<AnimationEvent> m_Events;
};

}  // namespace engine
