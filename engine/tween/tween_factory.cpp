/*
 * Turns each request for an animation into a pooled core of the current engine, ready to be
 * stepped later. Helpers take the core from NewTweener and write the end value, text, path or
 * callback straight into it, while most public functions only pick the Property and unpack their
 * arguments. No value changes here: the engine's Update steps the core afterwards, by which time
 * its setup is complete.
 */
#include "engine/tween/tween_factory.h"

#include <utility>

#include "engine/base/transform.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine::tweens {
namespace {

using tween_detail::CoreOf;
using tween_detail::Property;
using tween_detail::TweenCore;

// Pairs the handle to return with the core to fill in. The reference survives growth of the pool,
// because Grow adds new heap blocks and leaves the existing cores where they are.
struct Made {
  Tween tween;
  TweenCore& core;
};

// NewTweener raises a negative duration to 0, and Goto puts such a tween at t = 1 on its first
// step past the delay, so it never divides by zero.
Made New(Property property, Handle target, float duration) {
  Tween t = TweenEngine::Current().NewTweener(property, target, duration);
  return {t, *CoreOf(t)};
}

// The copy has no bounds check, so the list must fit in endValue. A shorter list leaves no stale
// numbers behind it, since Release zeroes the array before a core is reused.
Tween Values(Property property, Handle target, float duration, std::initializer_list<float> end) {
  Made m = New(property, target, duration);
  std::copy(end.begin(), end.end(), m.core.x->endValue);
  return m.tween;
}

Tween RotateTween(Property property, Transform& target, Vector3 endValue, float duration,
                  RotateMode mode) {
  Made m = New(property, target.handle(), duration);
  m.core.x->rotateMode = mode;
  m.core.x->endValue[0] = endValue.x;
  m.core.x->endValue[1] = endValue.y;
  m.core.x->endValue[2] = endValue.z;
  return m.tween;
}

// Only stores the points: the curve also needs the start position, which TweenPath::Build takes
// later.
Tween PathTween(Property property, Transform& target, const std::vector<Vector3>& points,
                float duration, PathType type, PathMode mode, int resolution) {
  Made m = New(property, target.handle(), duration);
  m.core.x->path.Set(points, type, resolution);
  m.core.x->pathMode = mode;
  return m.tween;
}

}  // namespace

Tween To(float* value, float endValue, float duration) {
  Made m = New(Property::FloatRef, {}, duration);
  // There is no handle to resolve for a plain float, so the step writes through this pointer
  // without any check that the float still exists.
  m.core.floatRef = value;
  m.core.x->endValue[0] = endValue;
  return m.tween;
}

Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue) {
  Made m = New(Property::VirtualFloat, {}, duration);
  // With no target to read a start value from, the start is written here.
  m.core.from[0] = from;
  m.core.x->endValue[0] = to;
  // CallSlot calls the slot without testing it; an empty function would throw and log an exception
  // line at each step, so a do-nothing one takes its place.
  m.core.x->onFloat = onValue ? std::move(onValue) : [](float) {};
  return m.tween;
}

Tween VirtualInt(int from, int to, float duration, std::function<void(int)> onValue) {
  Made m = New(Property::VirtualInt, {}, duration);
  // The tween runs on floats and RunValue rounds to the nearest int, so a value of 2.6 reaches the
  // callback as 3.
  m.core.from[0] = static_cast<float>(from);
  m.core.x->endValue[0] = static_cast<float>(to);
  m.core.x->onInt = onValue ? std::move(onValue) : [](int) {};
  return m.tween;
}

// Whether it starts playing depends on the AutoPlay setting: under AutoPlay::Tweeners a new
// sequence waits while new tweeners run.
Tween Sequence() {
  return TweenEngine::Current().NewSequence();
}

// World position, local position and local scale are the target properties FastKindOf accepts;
// rotations and paths take the general step through Goto.
Tween Move(Transform& target, Vector3 v, float duration) {
  return Values(Property::Position, target.handle(), duration, {v.x, v.y, v.z});
}
Tween LocalMove(Transform& target, Vector3 v, float duration) {
  return Values(Property::LocalPosition, target.handle(), duration, {v.x, v.y, v.z});
}
Tween Scale(Transform& target, Vector3 v, float duration) {
  return Values(Property::LocalScale, target.handle(), duration, {v.x, v.y, v.z});
}
Tween Rotate(Transform& target, Vector3 endValue, float duration, RotateMode mode) {
  return RotateTween(Property::Rotation, target, endValue, duration, mode);
}
Tween LocalRotate(Transform& target, Vector3 endValue, float duration, RotateMode mode) {
  return RotateTween(Property::LocalRotation, target, endValue, duration, mode);
}
Tween Path(Transform& target, const std::vector<Vector3>& points, float duration, PathType type,
           PathMode mode, int resolution) {
  return PathTween(Property::PathPosition, target, points, duration, type, mode, resolution);
}
Tween LocalPath(Transform& target, const std::vector<Vector3>& points, float duration,
                PathType type, PathMode mode, int resolution) {
  return PathTween(Property::PathLocalPosition, target, points, duration, type, mode, resolution);
}

Tween AnchorPos(UIRect& target, Vector2 v, float duration) {
  return Values(Property::AnchoredPosition, target.handle(), duration, {v.x, v.y});
}
Tween AnchorPosX(UIRect& target, float x, float duration) {
  // The zero only fills the unused y of the pair; the constraint marks x as the axis to drive.
  return AnchorPos(target, {x, 0.0f}, duration).SetAxis(AxisConstraint::X);
}
Tween AnchorPosY(UIRect& target, float y, float duration) {
  return AnchorPos(target, {0.0f, y}, duration).SetAxis(AxisConstraint::Y);
}
Tween SizeDelta(UIRect& target, Vector2 v, float duration) {
  return Values(Property::SizeDelta, target.handle(), duration, {v.x, v.y});
}
Tween ColorTo(Graphic& target, Color c, float duration) {
  return Values(Property::GraphicColor, target.handle(), duration, {c.r, c.g, c.b, c.a});
}
Tween Fade(Graphic& target, float endAlpha, float duration) {
  return Values(Property::GraphicAlpha, target.handle(), duration, {endAlpha});
}
Tween Fade(CanvasGroup& target, float endAlpha, float duration) {
  return Values(Property::CanvasGroupAlpha, target.handle(), duration, {endAlpha});
}
Tween TypeText(Text& target, std::string endValue, float duration, bool richText,
               ScrambleMode scramble, std::string scrambleChars) {
  Made m = New(Property::Text, target.handle(), duration);
  // The end is text, so it goes to toText and endValue stays unused.
  m.core.x->toText = std::move(endValue);
  m.core.x->richText = richText;
  m.core.x->scramble = scramble;
  m.core.x->scrambleChars = std::move(scrambleChars);
  return m.tween;
}
Tween FillAmount(Image& target, float v, float duration) {
  return Values(Property::ImageFill, target.handle(), duration, {v});
}
Tween SliderValue(Slider& target, float v, float duration) {
  return Values(Property::SliderValue, target.handle(), duration, {v});
}
Tween ScrollPosition(ScrollRect& target, Vector2 v, float duration) {
  return Values(Property::ScrollPosition, target.handle(), duration, {v.x, v.y});
}
Tween CameraSize(Camera& target, float v, float duration) {
  return Values(Property::CameraSize, target.handle(), duration, {v});
}

// Counts top-level tweens only; the children of a sequence are killed along with it.
int KillAll(bool complete) {
  return TweenEngine::Current().KillAll(complete);
}
// An endless tween stops at the end of its current loop: with 2 second loops and 5 seconds
// elapsed, it ends at 6.
int CompleteAll() {
  return TweenEngine::Current().CompleteAll();
}

}  // namespace engine::tweens
