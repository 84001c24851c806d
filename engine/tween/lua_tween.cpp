/*
 * Exposes tween handles, the tween factories and the ease functions to Lua by building binding
 * tables from function pointers. Small wrapper functions sit between the tables and the C++ API
 * where a script may leave arguments out: they take std::optional parameters, fill in a default
 * and forward the call. BindTween is the entry point and registers the enum names, then the
 * handle, the statics and the easing class. The engine-wide settings keep no state here, because
 * each wrapper asks the current TweenEngine at the time of the call.
 */
#include "engine/tween/lua_tween.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/lua_ref.h"
#include "engine/base/transform.h"
#include "engine/lua/bind_enum_names.h"
#include "engine/lua/binding.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_factory.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// The classes behind engine.Tweens and engine.Easing, which have statics only.
struct TweensStatics {};
struct EasingStatics {};

// Looks the engine up on each call instead of caching a reference, so a script always acts on the
// engine that is current at that moment.
TweenEngine& Engine() {
  return TweenEngine::Current();
}

// ---- engine.Tween ----
bool SameTween(const Tween& a, const Tween& b) {
  // operator== compares both the core pointer and the use id, so two handles made for different
  // uses of one pooled core are not equal.
  return a == b;
}
// The C++ setters return a reference to the handle, the wrappers a copy. The copy shares the core
// and the id, so a chained call still acts on the same tween.
Tween SetEase(Tween& t, EaseType ease, std::optional<float> overshoot,
              std::optional<float> period) {
  // A bound function pointer carries no default arguments, so the defaults declared for
  // Tween::SetEase are repeated here and must be kept in step with them.
  return t.SetEase(ease, overshoot.value_or(kDefaultOvershoot), period.value_or(0.0f));
}
Tween SetDelay(Tween& t, float s) {
  return t.SetDelay(s);
}
Tween SetLoops(Tween& t, int loops, std::optional<LoopMode> mode) {
  // Without a mode this reads the engine's default loop mode at call time. The C++ method's own
  // default argument is LoopMode::Restart, so the two can differ.
  return t.SetLoops(loops, mode.value_or(Engine().defaultLoopMode()));
}
Tween SetAutoKill(Tween& t, std::optional<bool> v) {
  // An omitted argument means true: t:SetAutoKill() turns auto-kill on.
  return t.SetAutoKill(v.value_or(true));
}
Tween SetUpdate(Tween& t, UpdateType type) {
  return t.SetUpdate(type);
}
Tween SetTimeScale(Tween& t, float s) {
  return t.SetTimeScale(s);
}
Tween SetAxis(Tween& t, AxisConstraint a) {
  return t.SetAxis(a);
}
Tween SetScramble(Tween& t, ScrambleMode mode, std::optional<std::string> chars) {
  return t.SetScramble(mode, chars.value_or(""));
}
Tween SetRichText(Tween& t, bool rich) {
  return t.SetRichText(rich);
}
Tween SetPathMode(Tween& t, PathMode mode) {
  return t.SetPathMode(mode);
}
Tween From(Tween& t) {
  return t.From();
}
// A tween has one slot for this callback, so a second call replaces the first function rather than
// adding to it. OnUpdate works the same way.
Tween OnComplete(Tween& t, std::function<void()> fn) {
  return t.OnComplete(std::move(fn));
}
Tween OnUpdate(Tween& t, std::function<void()> fn) {
  return t.OnUpdate(std::move(fn));
}
// Returns nothing, so it can only end a chain. Without the argument the tween stops where it is
// instead of jumping to its end.
void Kill(Tween& t, std::optional<bool> complete) {
  t.Kill(complete.value_or(false));
}
// In the sequence wrappers s is the sequence. The result is the sequence's handle too, not the
// child's, so s:Append(a):Append(b) puts b after a.
Tween Append(Tween& s, const Tween& t) {
  return s.Append(t);
}
Tween Insert(Tween& s, float at, const Tween& t) {
  return s.Insert(at, t);
}
Tween AppendInterval(Tween& s, float seconds) {
  return s.AppendInterval(seconds);
}
Tween PrependInterval(Tween& s, float seconds) {
  return s.PrependInterval(seconds);
}
Tween AppendCallback(Tween& s, std::function<void()> fn) {
  return s.AppendCallback(std::move(fn));
}
Tween InsertCallback(Tween& s, float at, std::function<void()> fn) {
  return s.InsertCallback(at, std::move(fn));
}

// Entries that name a Tween member bind it directly; the rest use the wrappers above, for their
// defaults or their by-value result. The properties have a getter only, so a script changes a
// setting through its Set method. The __eq entry matters because Lua compares userdata by
// identity, and two copies of one handle would otherwise differ.
void BindTweenHandle(LuaEnv& env) {
  Class<Tween>(env, "engine", "Tween")
      .Value()
      .Method<&Tween::IsActive>("IsActive")
      .Method<&Tween::IsPlaying>("IsPlaying")
      .Method<&Tween::IsComplete>("IsComplete")
      .Property<&Tween::type>("tweenType")
      .Property<&Tween::elapsed>("elapsed")
      .Property<&Tween::duration>("duration")
      .Property<&Tween::delay>("delay")
      .Property<&Tween::loops>("loops")
      .Property<&Tween::loopMode>("loopMode")
      .Property<&Tween::ease>("ease")
      .Property<&Tween::timeScale>("timeScale")
      .Property<&Tween::autoKill>("autoKill")
      .Method<&SetEase>("SetEase", {"ease", "overshootOrAmplitude", "period"})
      .Method<&SetDelay>("SetDelay", {"seconds"})
      .Method<&SetLoops>("SetLoops", {"loops", "loopMode"})
      .Method<&SetAutoKill>("SetAutoKill", {"autoKill"})
      .Method<&SetUpdate>("SetUpdate", {"updateType"})
      .Method<&SetTimeScale>("SetTimeScale", {"scale"})
      .Method<&SetAxis>("SetAxis", {"axis"})
      .Method<&SetScramble>("SetScramble", {"mode", "chars"})
      .Method<&SetRichText>("SetRichText", {"richText"})
      .Method<&SetPathMode>("SetPathMode", {"mode"})
      .Method<&From>("From")
      .Method<&OnComplete>("OnComplete", {"callback"})
      .Method<&OnUpdate>("OnUpdate", {"callback"})
      .Method<&Kill>("Kill", {"complete"})
      .Method<&Tween::Complete>("Complete")
      .Method<&Tween::Pause>("Pause")
      .Method<&Tween::Play>("Play")
      .Method<&Tween::Restart>("Restart")
      .Method<&Append>("Append", {"tween"})
      .Method<&Insert>("Insert", {"at", "tween"})
      .Method<&AppendInterval>("AppendInterval", {"seconds"})
      .Method<&PrependInterval>("PrependInterval", {"seconds"})
      .Method<&AppendCallback>("AppendCallback", {"callback"})
      .Method<&InsertCallback>("InsertCallback", {"at", "callback"})
      .Meta<&SameTween>("__eq");
}

// ---- engine.Tweens ----
Tween Rotate(Transform& t, Vector3 v, float d, std::optional<RotateMode> mode) {
  return tweens::Rotate(t, v, d, mode.value_or(RotateMode::Fast));
}
Tween LocalRotate(Transform& t, Vector3 v, float d, std::optional<RotateMode> mode) {
  return tweens::LocalRotate(t, v, d, mode.value_or(RotateMode::Fast));
}
// The three trailing options fall back independently: Path(t, points, 2) runs as Linear, Full3D
// and resolution 10. LocalPath repeats the same defaults, so change both together.
Tween Path(Transform& t, std::vector<Vector3> points, float d, std::optional<PathType> type,
           std::optional<PathMode> mode, std::optional<int> resolution) {
  return tweens::Path(t, points, d, type.value_or(PathType::Linear),
                      mode.value_or(PathMode::Full3D), resolution.value_or(10));
}
Tween LocalPath(Transform& t, std::vector<Vector3> points, float d, std::optional<PathType> type,
                std::optional<PathMode> mode, std::optional<int> resolution) {
  return tweens::LocalPath(t, points, d, type.value_or(PathType::Linear),
                           mode.value_or(PathMode::Full3D), resolution.value_or(10));
}
// tweens::Fade is called for a Graphic and for a CanvasGroup, so its bare name does not say which
// one to bind. Two wrappers with distinct names settle that by parameter type and appear in Lua as
// Fade and FadeGroup.
Tween FadeGraphic(Graphic& g, float a, float d) {
  return tweens::Fade(g, a, d);
}
Tween FadeGroup(CanvasGroup& g, float a, float d) {
  return tweens::Fade(g, a, d);
}
// Rich text is on when the flag is omitted, although a fresh TweenExtras starts with richText
// false.
Tween TypeText(Text& t, std::string to, float d, std::optional<bool> rich,
               std::optional<ScrambleMode> scramble, std::optional<std::string> chars) {
  return tweens::TypeText(t, std::move(to), d, rich.value_or(true),
                          scramble.value_or(ScrambleMode::None), chars.value_or(""));
}
int KillAll(std::optional<bool> complete) {
  return Engine().KillAll(complete.value_or(false));
}
int CompleteAll() {
  return Engine().CompleteAll();
}
int PauseAll() {
  return Engine().PauseAll();
}
int PlayAll() {
  return Engine().PlayAll();
}
int ActiveCount() {
  return Engine().activeCount();
}
float TimeScale() {
  return Engine().timeScale();
}
// This is the engine-wide scale. It cannot share the name SetTimeScale with the per-tween wrapper
// above, since taking the address of an overloaded name for the binding would be ambiguous.
void SetTimeScaleAll(float s) {
  Engine().setTimeScale(s);
}
EaseType DefaultEase() {
  return Engine().defaultEase();
}
void SetDefaultEase(EaseType e) {
  // Tween::SetEase turns Unset into the engine default, so that default must itself be a real
  // ease. Assigning Unset therefore restores kDefaultEase.
  Engine().setDefaultEase(e == EaseType::Unset ? kDefaultEase : e);
}
bool DefaultAutoKill() {
  return Engine().defaultAutoKill();
}
void SetDefaultAutoKill(bool v) {
  Engine().setDefaultAutoKill(v);
}
LoopMode DefaultLoopMode() {
  return Engine().defaultLoopMode();
}
void SetDefaultLoopMode(LoopMode m) {
  Engine().setDefaultLoopMode(m);
}
// The Get prefix keeps the function from hiding the enum type AutoPlay in this namespace;
// GetLogBehaviour has it for the same reason.
AutoPlay GetAutoPlay() {
  return Engine().autoPlay();
}
void SetAutoPlay(AutoPlay a) {
  Engine().setAutoPlay(a);
}
LogBehaviour GetLogBehaviour() {
  return Engine().logBehaviour();
}
void SetLogBehaviour(LogBehaviour b) {
  Engine().setLogBehaviour(b);
}

// Factories that need no defaults are bound straight from tweens::, the others through the
// wrappers above. Some Lua names differ from the C++ ones: ColorTo becomes Color and TypeText
// becomes Text. A StaticProperty given one function has a getter only, as activeCount does; a
// second function is its setter.
void BindTweensStatics(LuaEnv& env) {
  Class<TweensStatics>(env, "engine", "Tweens")
      .Static<&tweens::Sequence>("Sequence")
      .Static<&tweens::Virtual>("Virtual", {"from", "to", "duration", "onValue(value)"})
      .Static<&tweens::VirtualInt>("VirtualInt", {"from", "to", "duration", "onValue(value)"})
      .Static<&tweens::Move>("Move", {"transform", "endValue", "duration"})
      .Static<&tweens::LocalMove>("LocalMove", {"transform", "endValue", "duration"})
      .Static<&tweens::Scale>("Scale", {"transform", "endValue", "duration"})
      .Static<&Rotate>("Rotate", {"transform", "endValue", "duration", "rotateMode"})
      .Static<&LocalRotate>("LocalRotate", {"transform", "endValue", "duration", "rotateMode"})
      .Static<&Path>("Path",
                     {"transform", "points", "duration", "pathType", "pathMode", "resolution"})
      .Static<&LocalPath>("LocalPath",
                          {"transform", "points", "duration", "pathType", "pathMode", "resolution"})
      .Static<&tweens::AnchorPos>("AnchorPos", {"rect", "endValue", "duration"})
      .Static<&tweens::AnchorPosX>("AnchorPosX", {"rect", "endValue", "duration"})
      .Static<&tweens::AnchorPosY>("AnchorPosY", {"rect", "endValue", "duration"})
      .Static<&tweens::SizeDelta>("SizeDelta", {"rect", "endValue", "duration"})
      .Static<&tweens::ColorTo>("Color", {"graphic", "endValue", "duration"})
      .Static<&FadeGraphic>("Fade", {"graphic", "endAlpha", "duration"})
      .Static<&FadeGroup>("FadeGroup", {"canvasGroup", "endAlpha", "duration"})
      .Static<&TypeText>("Text",
                         {"text", "endValue", "duration", "richText", "scramble", "scrambleChars"})
      .Static<&tweens::FillAmount>("FillAmount", {"image", "endValue", "duration"})
      .Static<&tweens::SliderValue>("SliderValue", {"slider", "endValue", "duration"})
      .Static<&tweens::ScrollPosition>("ScrollPosition", {"scrollRect", "endValue", "duration"})
      .Static<&tweens::CameraSize>("CameraSize", {"camera", "endValue", "duration"})
      .Static<&KillAll>("KillAll", {"complete"})
      .Static<&CompleteAll>("CompleteAll")
      .Static<&PauseAll>("PauseAll")
      .Static<&PlayAll>("PlayAll")
      .StaticProperty<&ActiveCount>("activeCount")
      .StaticProperty<&TimeScale, &SetTimeScaleAll>("timeScale")
      .StaticProperty<&DefaultEase, &SetDefaultEase>("defaultEase")
      .StaticProperty<&DefaultAutoKill, &SetDefaultAutoKill>("defaultAutoKill")
      .StaticProperty<&DefaultLoopMode, &SetDefaultLoopMode>("defaultLoopMode")
      .StaticProperty<&GetAutoPlay, &SetAutoPlay>("autoPlay")
      .StaticProperty<&GetLogBehaviour, &SetLogBehaviour>("logBehaviour");
}

// ---- engine.Easing: the ease factory ----
float Evaluate(EaseType ease, float t, std::optional<float> overshoot,
               std::optional<float> period) {
  // Uses the same fallbacks as the SetEase wrapper. Unlike Tween::SetEase, it hands an Unset ease
  // on as it is instead of replacing it with the engine default.
  return Ease(ease, t, overshoot.value_or(kDefaultOvershoot), period.value_or(0.0f));
}
std::function<float(float)> EaseFunction(EaseType ease, std::optional<float> overshoot,
                                         std::optional<float> period) {
  // The options are resolved once, before the lambda is made. It captures three plain values by
  // copy, so the returned function stays valid after this call and can be kept by the script.
  const float s = overshoot.value_or(kDefaultOvershoot);
  const float p = period.value_or(0.0f);
  return [ease, s, p](float t) { return Ease(ease, t, s, p); };
}

}  // namespace

// The enum list matches the one in the header comment, so a new enumeration belongs in both
// places.
void BindTween(LuaEnv& env) {
  BindEnumNames<AutoPlay>(env, "engine", "AutoPlay");
  BindEnumNames<AxisConstraint>(env, "engine", "AxisConstraint");
  BindEnumNames<EaseType>(env, "engine", "EaseType");
  BindEnumNames<LogBehaviour>(env, "engine", "LogBehaviour");
  BindEnumNames<LoopMode>(env, "engine", "LoopMode");
  BindEnumNames<PathMode>(env, "engine", "PathMode");
  BindEnumNames<PathType>(env, "engine", "PathType");
  BindEnumNames<RotateMode>(env, "engine", "RotateMode");
  BindEnumNames<ScrambleMode>(env, "engine", "ScrambleMode");
  BindEnumNames<TweenType>(env, "engine", "TweenType");
  BindEnumNames<UpdateType>(env, "engine", "UpdateType");
  BindTweenHandle(env);
  BindTweensStatics(env);
  // CallbackParams goes with Function, whose result is itself a function of t.
  Class<EasingStatics>(env, "engine", "Easing")
      .Static<&Evaluate>("Evaluate", {"ease", "t", "overshootOrAmplitude", "period"})
      .Static<&EaseFunction>("Function", {"ease", "overshootOrAmplitude", "period"})
      .CallbackParams({"t"});
}

}  // namespace engine
