/*
 * Registers CTweenHelper as a Lua class. Operations that need no adapting are bound as members,
 * while the rest go through the free functions above BindTweenHelper, which take the helper as
 * their first parameter. Most of these pass their result through OrRaise, so that a script
 * receives either a plain tween or an error. ChineseText and Kill instead work with an optional
 * tween, where nil stands for none. The wrappers keep no state: objects are passed on by
 * reference, and strings and callbacks are moved into the helper.
 */
#include "host/services/lua_tween_helper.h"

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/base/lua_ref.h"
#include "engine/base/scene_object.h"
#include "engine/lua/binding.h"
#include "engine/render/camera.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "host/services/tween_helper.h"

namespace host {
namespace {

using engine::Color;
using engine::EaseType;
using engine::LoopMode;
using engine::SceneObject;
using engine::Tween;
using engine::Vector2;
using engine::Vector3;
using Callback = CTweenHelper::ObjectCallback;

// A refused operation becomes the script's error.
Tween OrRaise(engine::Result<Tween> result) {
  // The result may only be dereferenced once ok() has held; otherwise its error text becomes the
  // exception's message.
  if (!result.ok()) {
    throw std::runtime_error(result.error());
  }
  return *result;
}

// Shows the pattern of the wrappers below: the parameters after the helper are in the order the
// script passes them, and the callback is moved because this function owns its copy.
Tween Move(CTweenHelper& h, SceneObject& go, Vector2 v, EaseType e, float d, Callback f,
           float delay, bool isFrom) {
  return OrRaise(h.Move(go, v, e, d, std::move(f), delay, isFrom));
}
Tween ScaleXY(CTweenHelper& h, SceneObject& go, Vector2 v, EaseType e, float d, Callback f,
              float delay) {
  return OrRaise(h.ScaleXY(go, v, e, d, std::move(f), delay));
}
Tween DOSizeDelta(CTweenHelper& h, SceneObject& go, Vector2 v, EaseType e, float d, Callback f) {
  return OrRaise(h.DOSizeDelta(go, v, e, d, std::move(f)));
}
// Takes no easing, unlike the moves and scales: the duration directly follows the final value.
Tween Fade(CTweenHelper& h, SceneObject& go, float to, float d, Callback f, float delay) {
  return OrRaise(h.Fade(go, to, d, std::move(f), delay));
}
// The loop count sits between duration and callback, and the loop mode between callback and delay.
// Scripts pass arguments by position, so a changed order here would alter the meaning of existing
// calls.
Tween FadeLoop(CTweenHelper& h, SceneObject& go, float to, float d, std::int32_t loops, Callback f,
               LoopMode mode, float delay) {
  return OrRaise(h.FadeLoop(go, to, d, loops, std::move(f), mode, delay));
}
// The delay comes before the callback here, the reverse of Fade, so a call to one cannot be turned
// into the other by changing just the name.
Tween FadeGroup(CTweenHelper& h, SceneObject& go, float to, float d, float delay, Callback f) {
  return OrRaise(h.FadeGroup(go, to, d, delay, std::move(f)));
}
Tween TweenColor(CTweenHelper& h, SceneObject& go, Color c, float d, Callback f, float delay) {
  return OrRaise(h.TweenColor(go, c, d, std::move(f), delay));
}
// Has the same tail as FadeLoop: count, callback, mode, delay.
Tween TweenColorLoop(CTweenHelper& h, SceneObject& go, Color c, float d, std::int32_t loops,
                     Callback f, LoopMode mode, float delay) {
  return OrRaise(h.TweenColorLoop(go, c, d, loops, std::move(f), mode, delay));
}
Tween Text(CTweenHelper& h, SceneObject& go, std::string to, float d, Callback f, bool rich) {
  return OrRaise(h.Text(go, std::move(to), d, std::move(f), rich));
}
// The helper returns a bare tween here, not a Result, so there is no error to raise. A tween that
// is not active right after the call is turned into nil, and scripts have to check for that before
// using it.
std::optional<Tween> ChineseText(CTweenHelper& h, SceneObject& go, std::string to, float d,
                                 Callback f, bool rich) {
  Tween tw = h.ChineseText(go, std::move(to), d, std::move(f), rich);
  return tw.IsActive() ? std::optional<Tween>(tw) : std::nullopt;
}
// Scripts may hand back the nil of an empty ChineseText.
void Kill(CTweenHelper& h, std::optional<Tween> tw) {
  // With nil nothing happens, so a script can pass on what ChineseText returned without checking
  // it first.
  if (tw) {
    h.Kill(*tw);
  }
}
Tween DoValue(CTweenHelper& h, SceneObject& go, float v, float d, Callback f) {
  return OrRaise(h.DoValue(go, v, d, std::move(f)));
}

}  // namespace

void BindTweenHelper(engine::LuaEnv& env) {
  // The name lists describe the script's arguments in order and leave out the helper: Move has
  // seven names for the seven parameters after h. When a wrapper's parameters change, its list
  // must change with it. An entry written as &CTweenHelper:: bypasses OrRaise, so switching an
  // entry between the two forms can change how a refusal reaches the script.
  engine::Class<CTweenHelper>(env, "CTweenHelper")
      .Constructor<>()
      .Method<&CTweenHelper::MoveXYZ>(
          "MoveXYZ", {"go", "endValue", "eType", "duration", "luaFunc(go)", "delayTime", "isFrom"})
      .Method<&CTweenHelper::LocalMove>("LocalMove", {"go", "endvalue", "etype", "duration",
                                                      "luaFunc(go)", "delayTime", "isFrom"})
      .Method<&CTweenHelper::LocalMoveLoop>(
          "LocalMoveLoop",
          {"go", "endvalue", "etype", "duration", "loopNum", "luaFunc(go)", "delayTime", "isFrom"})
      .Method<&Move>("Move",
                     {"go", "endvalue", "etype", "duration", "luafunc(go)", "delayTime", "isFrom"})
      .Method<&CTweenHelper::ScrollRectSlideTo>(
          "ScrollRectSlideTo", {"rtContent", "direction", "position", "time", "luaFunc(go)"})
      .Method<&CTweenHelper::Rotate>(
          "Rotate", {"go", "endValue", "eType", "duration", "luaFunc(go)", "delayTime"})
      .Method<&CTweenHelper::LocalRotate>(
          "LocalRotate", {"go", "endValue", "eType", "duration", "luaFunc(go)", "delayTime"})
      .Method<&CTweenHelper::RotateLoop>("RotateLoop", {"go", "endValue", "eType", "duration",
                                                        "loopNum", "luaFunc(go)", "delayTime"})
      .Method<&CTweenHelper::FlyXYZ>(
          "FlyXYZ", {"go", "startvalue", "centrevalue", "endvalue", "delayTimer1", "delayTimer2",
                     "etype", "luaFunc(go)"})
      .Method<&CTweenHelper::ScaleXYZ>(
          "ScaleXYZ", {"go", "endvalue", "etype", "duration", "luafunc(go)", "delayTime"})
      .Method<&CTweenHelper::ScaleXYZLoop>(
          "ScaleXYZLoop",
          {"go", "endvalue", "etype", "duration", "loopNum", "luafunc(go)", "lType", "delay"})
      .Method<&ScaleXY>("ScaleXY",
                        {"go", "endvalue", "etype", "duration", "luafunc(go)", "delayTime"})
      .Method<&DOSizeDelta>("DOSizeDelta", {"go", "endValue", "etype", "duration", "luafunc(go)"})
      .Method<&Fade>("Fade", {"go", "to", "duration", "luafunc(go)", "delay"})
      .Method<&FadeLoop>("FadeLoop",
                         {"go", "to", "duration", "loopNum", "luafunc(go)", "loopType", "delay"})
      .Method<&FadeGroup>("FadeGroup", {"go", "to", "duration", "delay", "luafunc(go)"})
      .Method<&TweenColor>("TweenColor", {"go", "col", "duration", "luafunc(go)", "delay"})
      .Method<&TweenColorLoop>(
          "TweenColorLoop", {"go", "col", "duration", "loopNum", "luafunc(go)", "lType", "delay"})
      .Method<&Text>("Text", {"go", "to", "duration", "callBack(go)", "rich"})
      .Method<&ChineseText>("ChineseText", {"go", "to", "duration", "callBack(go)", "rich"})
      .Method<&CTweenHelper::Number>("Number", {"start", "final", "duration", "updateFunc(value)"})
      .Method<&DoValue>("DoValue", {"go", "endValue", "duration", "luafunc(go)"})
      .Method<&CTweenHelper::Empty>("Empty", {"args", "duration", "luaFunc(go)"})
      .Method<&CTweenHelper::CameraSize>("CameraSize",
                                         {"camera", "endValue", "duration", "luaFunc(go)"})
      .Method<&CTweenHelper::ScrollNumber>("ScrollNumber",
                                           {"text", "startValue", "endValue", "duration"})
      .Method<&CTweenHelper::SpriteFillNumber>("SpriteFillNumber",
                                               {"image", "startValue", "endValue", "duration"})
      .Method<&Kill>("Kill", {"tw"})
      .Method<&CTweenHelper::KillAll>("KillAll")
      .Method<&CTweenHelper::Pause>("Pause", {"go"});
}

}  // namespace host
