// AnimationClip: a clip's length, whether it loops, its curves (each drives one property of an
// object below the animator: a transform axis or a material value) and its events (a time, the
// name of the function to call then, and a string handed to it). Plain data here; the animator
// (engine/animation) plays clips, applies the curves and sends the events.
//
// File form (`NAME.anim.json`):
//   {"length": 1.5, "loop": true,
//    "events": [{"time": 0.5, "function": "OnHit", "string": "left"}],
//    "curves": [{"path": "arm", "property": "localEulerAngles.z",
//                "keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 90}, ...]}]}
// "path" is a child path from the animator's object ("" or absent: the object itself).
// Properties: localPosition.x|y|z, localEulerAngles.x|y|z, localScale.x|y|z, material.NAME (a
// float), material.NAME.r|g|b|a (a colour channel), material.NAME.x|y|z|w (a vector channel);
// material values go to the own material of the object's first renderer. Key times must
// increase; tangents default to 0. Events are kept in time order (events at the same time in
// file order).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/animation_curve.h"
#include "engine/assets/asset.h"
#include "engine/common/result.h"

namespace engine {

struct AnimationEvent {
  float time = 0.0f;
  std::string functionName;
  std::string stringParameter;
  friend bool operator==(const AnimationEvent&, const AnimationEvent&) = default;
};

// Which value a curve drives.
enum class AnimatedChannel : std::uint8_t {
  PositionX,
  PositionY,
  PositionZ,
  EulerX,
  EulerY,
  EulerZ,
  ScaleX,
  ScaleY,
  ScaleZ,
  MaterialFloat,
  MaterialColorR,
  MaterialColorG,
  MaterialColorB,
  MaterialColorA,
  MaterialVectorX,
  MaterialVectorY,
  MaterialVectorZ,
  MaterialVectorW,
};

struct AnimatedProperty {
  AnimatedChannel channel = AnimatedChannel::PositionX;
  std::string materialProperty;  // the material value's name for the Material* channels
  bool isMaterial() const { return channel >= AnimatedChannel::MaterialFloat; }
  friend bool operator==(const AnimatedProperty&, const AnimatedProperty&) = default;
};

// Reads a property name of the file form; nullopt when it names no animatable value.
std::optional<AnimatedProperty> ParseAnimatedProperty(std::string_view name);

struct AnimationCurveBinding {
  std::string path;
  std::string propertyName;  // as written
  AnimatedProperty property;
  AnimationCurve curve;
};

class AnimationClip : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Animation;

  explicit AnimationClip(std::string name, float length = 0.0f);

  // Reads the file form: the length must be a number of zero or more, every event needs a
  // time within 0..length and a non-empty function name, every curve a known property and
  // keys at increasing, finite times with finite values.
  static Result<std::shared_ptr<AnimationClip>> Parse(std::string name, std::string_view json);

  float length() const { return m_Length; }
  // A length that is negative or not finite is refused (the length stays).
  void setLength(float seconds);
  bool loop() const { return m_Loop; }
  void setLoop(bool loop) { m_Loop = loop; }

  const std::vector<AnimationEvent>& events() const { return m_Events; }
  // Inserts the event at its place in time order (after events of the same time). An event at
  // a time that is not finite has no place and is refused (nothing changes).
  void AddEvent(AnimationEvent event);
  void ClearEvents() { m_Events.clear(); }
  // Counts every change of the event list, so that players can tell their place in it is stale.
  std::uint32_t eventsVersion() const { return m_EventsVersion; }

  const std::vector<AnimationCurveBinding>& curves() const { return m_Curves; }
  // Sets (or replaces) the curve of `property` at `path`; a curve without keys removes it.
  // Fails for a property name that names no animatable value.
  Status SetCurve(std::string path, std::string_view property, AnimationCurve curve);
  void ClearCurves();
  std::uint32_t curvesVersion() const { return m_CurvesVersion; }

 protected:
  void ReleaseData() override;

 private:
  float m_Length = 0.0f;
  bool m_Loop = false;
  std::vector<AnimationEvent> m_Events;
  std::vector<AnimationCurveBinding> m_Curves;
  std::uint32_t m_EventsVersion = 0;
  std::uint32_t m_CurvesVersion = 0;
};

}  // namespace engine
