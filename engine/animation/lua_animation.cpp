/*
 * Puts the animation classes within reach of Lua scripts. BindAnimation hands member functions
 * straight to the binding templates where their signatures serve, and small free functions where
 * they do not. Those functions take the object as their first parameter, turn returned references
 * into values and string views into owned strings, and forward to the C++ class, which keeps the
 * rules. No state is held here: splines registered from a script land in the same SplineManager
 * that controllers search by name.
 */
#include "engine/animation/lua_animation.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animator.h"
#include "engine/animation/spline.h"
#include "engine/animation/spline_controller.h"
#include "engine/animation/spline_manager.h"
#include "engine/base/lua_ref.h"
#include "engine/lua/bind_enum_names.h"
#include "engine/lua/binding.h"

namespace engine {
namespace {

std::string StateName(const AnimationState& s) {
  return s.name();
}
std::shared_ptr<AnimationClip> StateClip(const AnimationState& s) {
  return s.clip();
}
// Returns the shared pointer by value, so the caller becomes an owner and the controller outlives
// a later replacement on the animator.
std::shared_ptr<AnimatorController> ControllerOf(const Animator& a) {
  return a.controller();
}
void SetControllerOf(Animator& a, std::shared_ptr<AnimatorController> c) {
  a.setController(std::move(c));
}
// A member function pointer carries no default arguments, so the form without a time needs its own
// function; the default of 0.0 in Play applies here.
bool PlayFromStart(Animator& a, std::string_view name) {
  return a.Play(name);
}
bool PlayAt(Animator& a, std::string_view name, float normalizedTime) {
  return a.Play(name, normalizedTime);
}
std::shared_ptr<AnimationState> CurrentOf(const Animator& a) {
  return a.currentState();
}
// AddClip takes a string it can own, hence the copy out of the view.
void AddClipTo(Animator& a, std::shared_ptr<AnimationClip> clip, std::string_view name) {
  a.AddClip(std::move(clip), std::string(name));
}
bool AnyPlaying(const Animator& a) {
  return a.isPlaying();
}
bool StatePlaying(const Animator& a, std::string_view name) {
  return a.IsPlaying(name);
}

// The sampling resolution is not offered to scripts, so the default of 10 samples per segment
// applies.
std::shared_ptr<Spline> NewSpline(std::vector<Vector3> points, bool closed) {
  return std::make_shared<Spline>(std::move(points), closed);
}
// Hands out a copy: changing the list leaves the curve as it was until the list is assigned back
// through SetPointsOf, which rebuilds the path.
std::vector<Vector3> PointsOf(const Spline& s) {
  return s.points();
}
void SetPointsOf(Spline& s, std::vector<Vector3> points) {
  s.SetPoints(std::move(points));
}

std::shared_ptr<Spline> SplineOf(const SplineController& c) {
  return c.spline();
}
// Only swaps the spline: distance and direction stay, and the object moves at the next placing,
// such as an Advance while playing or a setDistance.
void SetSplineOf(SplineController& c, std::shared_ptr<Spline> s) {
  c.setSpline(std::move(s));
}
std::string SplineNameOf(const SplineController& c) {
  return c.splineName();
}
// Stores the name and nothing else; the lookup happens in the controller's Start, and only if no
// spline is set by then.
void SetSplineNameOf(SplineController& c, std::string_view name) {
  c.setSplineName(std::string(name));
}
// The controller holds one callback, so a second call replaces the first.
void OnCompleteOf(SplineController& c, std::function<void()> callback) {
  c.setOnComplete(std::move(callback));
}

void RegisterSpline(std::string_view name, std::shared_ptr<Spline> spline) {
  SplineManager::Register(std::string(name), std::move(spline));
}
std::shared_ptr<Spline> FindSpline(std::string_view name) {
  return SplineManager::Find(name);
}
bool RemoveSpline(std::string_view name) {
  return SplineManager::Remove(name);
}
// Builds the whole list of live controllers at each read just to take its size.
int ControllerCount() {
  return static_cast<int>(SplineManager::controllers().size());
}

}  // namespace

void BindAnimation(LuaEnv& env) {
  Class<AnimationState>(env, "engine", "AnimationState")
      .Property<&StateName>("name")
      .Property<&StateClip>("clip")
      .Property<&AnimationState::speed, &AnimationState::setSpeed>("speed")
      .Property<&AnimationState::time, &AnimationState::setTime>("time")
      .Property<&AnimationState::normalizedTime, &AnimationState::setNormalizedTime>(
          "normalizedTime")
      .Property<&AnimationState::length>("length")
      .Property<&AnimationState::loop>("loop");

  // Play is bound twice under one name, with and without a start time. Step adds to the movement
  // that Update already makes each frame.
  ObjectClass<Animator, Component>(env, "Animator")
      .Property<&ControllerOf, &SetControllerOf>("controller")
      .Property<&Animator::speed, &Animator::setSpeed>("speed")
      .Property<&AnyPlaying>("isPlaying")
      .Property<&CurrentOf>("currentState")
      .Property<&Animator::stateNames>("stateNames")
      .Method<&PlayFromStart>("Play", {"stateName"})
      .Method<&PlayAt>("Play", {"stateName", "normalizedTime"})
      .Method<&Animator::Stop>("Stop")
      .Method<&AddClipTo>("AddClip", {"clip", "stateName"})
      .Method<&Animator::GetState>("GetState", {"stateName"})
      .Method<&StatePlaying>("IsPlaying", {"stateName"})
      .Method<&Animator::Step>("Step", {"deltaTime"});

  Class<Spline>(env, "engine", "Spline")
      .Factory<&NewSpline>({"points", "closed"})
      .Property<&PointsOf, &SetPointsOf>("points")
      .Property<&Spline::closed, &Spline::setClosed>("closed")
      .Property<&Spline::length>("length")
      .Method<&Spline::GetPoint>("GetPoint", {"t"})
      .Method<&Spline::GetPointAtDistance>("GetPointAtDistance", {"distance"})
      .Method<&Spline::GetDirection>("GetDirection", {"t"});

  ObjectClass<SplineController, Component>(env, "SplineController")
      .Property<&SplineOf, &SetSplineOf>("spline")
      .Property<&SplineNameOf, &SetSplineNameOf>("splineName")
      .Property<&SplineController::speed, &SplineController::setSpeed>("speed")
      .Property<&SplineController::loopMode, &SplineController::setLoopMode>("loopMode")
      .Property<&SplineController::orientToPath, &SplineController::setOrientToPath>("orientToPath")
      .Property<&SplineController::distance, &SplineController::setDistance>("distance")
      .Property<&SplineController::normalizedPosition>("normalizedPosition")
      .Property<&SplineController::isPlaying>("isPlaying")
      .Method<&OnCompleteOf>("OnComplete", {"callback"})
      .Method<&SplineController::Play>("Play")
      .Method<&SplineController::Pause>("Pause")
      .Method<&SplineController::Stop>("Stop");
  BindEnumNames<SplineLoopMode>(env, "engine", "SplineLoopMode");

  Class<SplineManager>(env, "engine", "SplineManager")
      .Static<&RegisterSpline>("Register", {"name", "spline"})
      .Static<&FindSpline>("Find", {"name"})
      .Static<&RemoveSpline>("Remove", {"name"})
      .Static<&SplineManager::names>("GetNames")
      .Static<&SplineManager::PauseAll>("PauseAll")
      .Static<&SplineManager::PlayAll>("PlayAll")
      .StaticProperty<&ControllerCount>("controllerCount");
}

}  // namespace engine
