// AnimationState: one state of an animator while it runs — the clip it plays, its speed, and
// where in the clip it stands. The animator owns its states; scripts may hold one and change
// its time or speed. The state also keeps the clip's curves bound to the objects they drive
// (found once, redone when the clip's curves change).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/animation_clip.h"
#include "engine/base/ref.h"
#include "engine/base/transform.h"
#include "engine/math/vector3.h"

namespace engine {

class Renderer;

class AnimationState {
 public:
  AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, float speed);

  const std::string& name() const { return m_Name; }
  const std::shared_ptr<AnimationClip>& clip() const { return m_Clip; }
  float speed() const { return m_Speed; }
  void setSpeed(float speed);
  // Seconds since the start of the clip; grows past the length while a looping clip repeats.
  float time() const { return static_cast<float>(m_Time); }
  void setTime(float seconds);
  // Time as a fraction of the length (1 = one pass); 0 for a clip of no length.
  float normalizedTime() const;
  void setNormalizedTime(float fraction);
  float length() const { return m_Clip ? m_Clip->length() : 0.0f; }
  bool loop() const { return m_Clip && m_Clip->loop() && length() > 0.0f; }

 private:
  friend class Animator;

  // A curve of the clip with the object it drives, by index into the targets.
  struct Channel {
    const AnimationCurve* curve = nullptr;
    const AnimatedProperty* property = nullptr;
    std::uint16_t target = 0;
    std::size_t segment = 0;  // the curve's last segment, where the next look starts
  };
  // One object the clip drives: its transform values are gathered here and written once.
  struct Target {
    Ref<Transform> transform;
    Ref<Renderer> renderer;
    Vector3 position;
    Vector3 euler;
    Vector3 scale;
    std::uint16_t mask = 0;  // bit per AnimatedChannel::PositionX..ScaleZ this clip drives
  };

  // Finds the objects of every curve below `root` (again when the curves changed).
  void Bind(Transform& root);
  // Writes the curves' values at clip time `t` into the bound objects.
  void Sample(float t);

  std::string m_Name;
  std::shared_ptr<AnimationClip> m_Clip;
  float m_Speed = 1.0f;
  double m_Time = 0.0;   // double: a looping state's time grows for as long as it plays
  bool m_Added = false;  // added in code (Animator::AddClip), not from the controller
  bool m_Bound = false;
  std::uint32_t m_BoundVersion = 0;
  std::vector<Channel> m_Channels;
  std::vector<Target> m_Targets;
};

}  // namespace engine
