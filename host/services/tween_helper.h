// CTweenHelper: starts a tween with one call, for scripts. It builds the tween with the tween
// engine, applies the easing, delay, loop and direction options the call names and attaches a
// completion (or update) callback into the script. It has no state; one instance serves all.
//
// An operation on an object that lacks the component it needs (a UI rectangle for Move,
// ScaleXY and DOSizeDelta, a slider for DoValue, a canvas group for FadeGroup, an image or a
// text for the fades and colours, a CUIText for Fade's text case and Text) fails and starts
// nothing. ChineseText on an object without CUIText starts nothing and returns an empty
// (inactive) tween without failing.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/common/result.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine {
class Camera;
class Image;
class SceneObject;
class Text;
class UIRect;
}  // namespace engine

namespace host {

class CTweenHelper {
 public:
  using Tween = engine::Tween;
  using EaseType = engine::EaseType;
  using LoopMode = engine::LoopMode;
  using Vector2 = engine::Vector2;
  using Vector3 = engine::Vector3;
  // Called with the operation's scene object (nullptr once it has been destroyed).
  using ObjectCallback = std::function<void(engine::SceneObject*)>;
  using LuaCallback = std::function<void()>;
  using NumberCallback = std::function<void(float)>;

  Tween MoveXYZ(engine::SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                ObjectCallback luaFunc, float delayTime, bool isFrom);
  Tween LocalMove(engine::SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                  ObjectCallback luaFunc, float delayTime, bool isFrom);
  Tween LocalMoveLoop(engine::SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                      std::int32_t loopNum, ObjectCallback luaFunc, float delayTime, bool isFrom);
  engine::Result<Tween> Move(engine::SceneObject& go, Vector2 endvalue, EaseType etype,
                             float duration, ObjectCallback luafunc, float delayTime, bool isFrom);
  void ScrollRectSlideTo(engine::UIRect& rtContent, std::int32_t direction, float position,
                         float time, LuaCallback luaFunc);
  Tween Rotate(engine::SceneObject& go, Vector3 endValue, EaseType eType, float duration,
               ObjectCallback luaFunc, float delayTime);
  Tween LocalRotate(engine::SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                    ObjectCallback luaFunc, float delayTime);
  Tween RotateLoop(engine::SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                   std::int32_t loopNum, ObjectCallback luaFunc, float delayTime);
  Tween FlyXYZ(engine::SceneObject& go, Vector3 startvalue, Vector3 centrevalue, Vector3 endvalue,
               float delayTimer1, float delayTimer2, EaseType etype, ObjectCallback luaFunc);
  Tween ScaleXYZ(engine::SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                 ObjectCallback luafunc, float delayTime);
  Tween ScaleXYZLoop(engine::SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                     std::int32_t loopNum, ObjectCallback luafunc, LoopMode lType, float delay);
  engine::Result<Tween> ScaleXY(engine::SceneObject& go, Vector2 endvalue, EaseType etype,
                                float duration, ObjectCallback luafunc, float delayTime);
  engine::Result<Tween> DOSizeDelta(engine::SceneObject& go, Vector2 endValue, EaseType etype,
                                    float duration, ObjectCallback luafunc);
  engine::Result<Tween> Fade(engine::SceneObject& go, float to, float duration,
                             ObjectCallback luafunc, float delay);
  engine::Result<Tween> FadeLoop(engine::SceneObject& go, float to, float duration,
                                 std::int32_t loopNum, ObjectCallback luafunc, LoopMode loopType,
                                 float delay);
  engine::Result<Tween> FadeGroup(engine::SceneObject& go, float to, float duration, float delay,
                                  ObjectCallback luafunc);
  engine::Result<Tween> TweenColor(engine::SceneObject& go, engine::Color col, float duration,
                                   ObjectCallback luafunc, float delay);
  engine::Result<Tween> TweenColorLoop(engine::SceneObject& go, engine::Color col, float duration,
                                       std::int32_t loopNum, ObjectCallback luafunc, LoopMode lType,
                                       float delay);
  engine::Result<Tween> Text(engine::SceneObject& go, std::string to, float duration,
                             ObjectCallback callBack, bool rich);
  // An empty tween when go has no CUIText.
  Tween ChineseText(engine::SceneObject& go, std::string to, float duration,
                    ObjectCallback callBack, bool rich);
  Tween Number(float start, float final, float duration, NumberCallback updateFunc);
  engine::Result<Tween> DoValue(engine::SceneObject& go, float endValue, float duration,
                                ObjectCallback luafunc);
  Tween Empty(std::int32_t args, float duration, LuaCallback luaFunc);
  Tween CameraSize(engine::Camera& camera, float endValue, float duration, LuaCallback luaFunc);
  Tween ScrollNumber(engine::Text& text, float startValue, float endValue, float duration);
  Tween SpriteFillNumber(engine::Image& image, float startValue, float endValue, float duration);
  // Kills an active tween without completing it; nothing for one that has ended.
  void Kill(Tween tw);
  // Kills every tween of the tween engine without completing it.
  void KillAll();
  // Does nothing.
  void Pause(engine::SceneObject& go);
};

}  // namespace host
