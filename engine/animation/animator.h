// Animator: plays the clips of an object by state. Its states come from a controller asset
// (AnimatorController, shared) and from clips added in code; one state plays at a time. Every
// frame (its Update) the playing state's time moves on by the frame's game time × the
// animator's speed × the state's speed, the clip's curves are written into the objects they
// drive, and each clip event passed on the way is sent, at its time, as the named message
// `functionName(stringParameter)` to the components of the animator's object (the way
// engine::SendMessage delivers messages, but at once). A looping clip starts over at its end;
// any other stops there, holding its last pose.
//
// An event no component handles (or one that names no function) gives one warning line per
// animator and function name, and is otherwise skipped.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_state.h"
#include "engine/assets/animator_controller.h"
#include "engine/base/component.h"

namespace engine {

class Animator : public Component {
 public:
  const std::shared_ptr<AnimatorController>& controller() const { return m_Controller; }
  // Replaces the states by the controller's (the clips added in code stay); nothing plays
  // until Play or the next Start.
  void setController(std::shared_ptr<AnimatorController> controller);
  float speed() const { return m_Speed; }
  void setSpeed(float speed);

  // Starts the state of that name from `normalizedTime` (fraction of its length). An unknown
  // name logs one warning and changes nothing; false then.
  bool Play(std::string_view stateName, float normalizedTime = 0.0f);
  // Nothing plays any more; the objects keep their pose.
  void Stop();
  // A state playing `clip` under `name` (replacing a state of that name).
  void AddClip(std::shared_ptr<AnimationClip> clip, std::string name);

  // The state that plays (or stopped at its end), nullptr when none.
  const std::shared_ptr<AnimationState>& currentState() const { return m_Current; }
  std::shared_ptr<AnimationState> GetState(std::string_view name) const;
  std::vector<std::string> stateNames() const;
  // A state is current and has not reached the end of a clip that does not loop.
  bool isPlaying() const { return m_Current != nullptr && m_Playing; }
  bool IsPlaying(std::string_view stateName) const;

  // Moves the playing state on by `dt` seconds of clip time (before the speeds are applied):
  // curves, then events. Update calls it with the frame's game time.
  void Step(float dt);

  void Start() override;
  void Update() override;
  void Reflect(Reflector& r) override;

 private:
  void BuildStates();
  // Sends the events of `clip` with times in [from, to) (or [from, to] when `inclusive`).
  // Returns false when a handler changed what plays, so the rest of this step is dropped.
  bool SendEvents(const AnimationClip& clip, float from, float to, bool inclusive);
  bool SendBackwards(const AnimationClip& clip, float from, float to);
  bool Send(const AnimationClip& clip, const AnimationEvent& event);
  void WarnOnce(const AnimationClip& clip, float time, const std::string& function);

  std::shared_ptr<AnimatorController> m_Controller;
  float m_Speed = 1.0f;
  std::vector<std::shared_ptr<AnimationState>> m_States;
  std::shared_ptr<AnimationState> m_Current;
  bool m_Playing = false;
  bool m_StatesBuilt = false;
  // Changes whenever what plays changes, so that a step sees a handler's Play or Stop.
  std::uint32_t m_PlayCount = 0;
  std::vector<std::string> m_Warned;
  std::string m_SendFunction;
  std::string m_SendText;
};

}  // namespace engine
