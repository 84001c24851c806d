// The tweener half of the engine: reading a target's start values and writing the tweened
// value back, for every kind of target.
#include <algorithm>
#include <cmath>

#include "engine/base/object.h"
#include "engine/base/transform.h"
#include "engine/math/quaternion.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_engine.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

using tween_detail::Property;
using tween_detail::TweenCore;

namespace {

// The target object, or nullptr once it is gone (or on its way out).
template <class T>
T* TargetOf(const TweenCore& c) {
  // The cast is unchecked, so T must be the class that the tween's property belongs to;
  // ReadCurrent and WriteValue have to name the same class for a property.
  Object* o = ResolveHandle(c.target);
  return o != nullptr && !o->isDestroyed() ? static_cast<T*>(o) : nullptr;
}

bool IsRotation(Property p) {
  return p == Property::Rotation || p == Property::LocalRotation;
}

bool IsPath(Property p) {
  return p == Property::PathPosition || p == Property::PathLocalPosition;
}

Quaternion ToQuaternion(const float v[4]) {
  return {v[0], v[1], v[2], v[3]};
}
void Store(Quaternion q, float v[4]) {
  v[0] = q.x;
  v[1] = q.y;
  v[2] = q.z;
  v[3] = q.w;
}
// Leaves v[3] as it was. CaptureStart passes in a zeroed array, so the spare component is 0 there.
void Store(Vector3 p, float v[4]) {
  v[0] = p.x;
  v[1] = p.y;
  v[2] = p.z;
}
void Store(Vector2 p, float v[4]) {
  v[0] = p.x;
  v[1] = p.y;
}
void Store(Color col, float v[4]) {
  v[0] = col.r;
  v[1] = col.g;
  v[2] = col.b;
  v[3] = col.a;
}

Quaternion CurrentRotation(const TweenCore& c, const Transform& t) {
  return c.property == Property::Rotation ? t.rotation() : t.localRotation();
}

void SetRotation(const TweenCore& c, Transform& t, Quaternion q) {
  if (c.property == Property::Rotation) {
    t.setRotation(q);
  } else {
    t.setLocalRotation(q);
  }
}

// Keeps only the constrained axis of a vector tween moving.
void ConstrainAxis(TweenCore& c) {
  // Must not be called with AxisConstraint::None, which would be taken for Z here. The other axes
  // get an end equal to their start, so their change is 0 in every loop: from (1, 2, 3) to (9, 9,
  // 9) kept to X ends at (9, 2, 3).
  const int keep = c.x->axis == AxisConstraint::X ? 0 : c.x->axis == AxisConstraint::Y ? 1 : 2;
  for (int i = 0; i < 3; ++i) {
    if (i != keep) {
      c.to[i] = c.from[i];
    }
  }
}

}  // namespace

// Reads the live value into `out` and returns false when the target is gone. Only the components
// the property has are written: one for an alpha, two for a Vector2, four for a colour or a
// quaternion.
bool TweenEngine::ReadCurrent(TweenCore& c, float out[4]) {
  switch (c.property) {
    case Property::None:
    case Property::VirtualFloat:
    case Property::VirtualInt:
      // These have no object to read, so the start value already stored in the tween is handed
      // back.
      std::copy(std::begin(c.from), std::end(c.from), out);
      return true;
    case Property::FloatRef:
      // The float is reached through a bare pointer, so it has to outlive the tween.
      out[0] = *c.floatRef;
      return true;
    case Property::Position:
    case Property::PathPosition:
      if (auto* t = TargetOf<Transform>(c)) {
        Store(t->position(), out);
        return true;
      }
      return false;
    case Property::LocalPosition:
    case Property::PathLocalPosition:
      if (auto* t = TargetOf<Transform>(c)) {
        Store(t->localPosition(), out);
        return true;
      }
      return false;
    case Property::LocalScale:
      if (auto* t = TargetOf<Transform>(c)) {
        Store(t->localScale(), out);
        return true;
      }
      return false;
    case Property::Rotation:
    case Property::LocalRotation:
      if (auto* t = TargetOf<Transform>(c)) {
        Store(CurrentRotation(c, *t), out);
        return true;
      }
      return false;
    case Property::AnchoredPosition:
      if (auto* r = TargetOf<UIRect>(c)) {
        Store(r->anchoredPosition(), out);
        return true;
      }
      return false;
    case Property::SizeDelta:
      if (auto* r = TargetOf<UIRect>(c)) {
        Store(r->sizeDelta(), out);
        return true;
      }
      return false;
    case Property::GraphicColor:
      if (auto* g = TargetOf<Graphic>(c)) {
        Store(g->color(), out);
        return true;
      }
      return false;
    case Property::GraphicAlpha:
      if (auto* g = TargetOf<Graphic>(c)) {
        out[0] = g->color().a;
        return true;
      }
      return false;
    case Property::CanvasGroupAlpha:
      if (auto* g = TargetOf<CanvasGroup>(c)) {
        out[0] = g->alpha();
        return true;
      }
      return false;
    case Property::ImageFill:
      if (auto* i = TargetOf<Image>(c)) {
        out[0] = i->fillAmount();
        return true;
      }
      return false;
    case Property::SliderValue:
      if (auto* s = TargetOf<Slider>(c)) {
        out[0] = s->value();
        return true;
      }
      return false;
    case Property::CameraSize:
      if (auto* cam = TargetOf<Camera>(c)) {
        out[0] = cam->orthographicSize();
        return true;
      }
      return false;
    case Property::ScrollPosition:
      if (auto* s = TargetOf<ScrollRect>(c)) {
        Store(s->normalizedPosition(), out);
        return true;
      }
      return false;
    case Property::Text:
      // A string does not fit into `out`; this only reports that the target exists, and
      // CaptureStart fetches the text itself.
      return TargetOf<Text>(c) != nullptr;
  }
  return false;
}

// Writes v to the property without checking the target: Apply has already returned if a target was
// lost. A new property needs a case here and a matching one in ReadCurrent.
void TweenEngine::WriteValue(TweenCore& c, const float v[4]) {
  switch (c.property) {
    case Property::None:
    case Property::Text:
    case Property::PathPosition:
    case Property::PathLocalPosition:
      // Apply writes paths and text itself and returns before it would come here.
      return;
    case Property::VirtualFloat:
    case Property::VirtualInt:
      RunValue(c, v[0]);
      return;
    case Property::FloatRef:
      *c.floatRef = v[0];
      return;
    case Property::Position:
      TargetOf<Transform>(c)->setPosition({v[0], v[1], v[2]});
      return;
    case Property::LocalPosition:
      TargetOf<Transform>(c)->setLocalPosition({v[0], v[1], v[2]});
      return;
    case Property::LocalScale:
      TargetOf<Transform>(c)->setLocalScale({v[0], v[1], v[2]});
      return;
    case Property::Rotation:
    case Property::LocalRotation:
      SetRotation(c, *TargetOf<Transform>(c), ToQuaternion(v));
      return;
    case Property::AnchoredPosition:
      TargetOf<UIRect>(c)->setAnchoredPosition({v[0], v[1]});
      return;
    case Property::SizeDelta:
      TargetOf<UIRect>(c)->setSizeDelta({v[0], v[1]});
      return;
    case Property::GraphicColor:
      TargetOf<Graphic>(c)->setColor({v[0], v[1], v[2], v[3]});
      return;
    case Property::GraphicAlpha: {
      // The colour is read afresh on every write and only its alpha replaced, so other code can
      // change red, green and blue during the fade.
      Graphic* g = TargetOf<Graphic>(c);
      Color col = g->color();
      col.a = v[0];
      g->setColor(col);
      return;
    }
    case Property::CanvasGroupAlpha:
      TargetOf<CanvasGroup>(c)->setAlpha(v[0]);
      return;
    case Property::ImageFill:
      TargetOf<Image>(c)->setFillAmount(v[0]);
      return;
    case Property::SliderValue:
      TargetOf<Slider>(c)->setValue(v[0]);
      return;
    case Property::CameraSize:
      TargetOf<Camera>(c)->setOrthographicSize(v[0]);
      return;
    case Property::ScrollPosition:
      TargetOf<ScrollRect>(c)->setNormalizedPosition({v[0], v[1]});
      return;
  }
}

// Fills c.from and c.to for Apply, and what they hold depends on the property and, for rotations,
// on the rotate mode. Returns false, with both ends untouched, when the target is gone.
bool TweenEngine::CaptureStart(TweenCore& c) {
  float current[4] = {};
  if (!ReadCurrent(c, current)) {
    return false;
  }
  // Tested after the read, so a reversed tween still reports a lost target.
  if (c.reversed) {
    return true;  // From() has set both ends
  }
  if (c.property == Property::Text) {
    c.x->fromText = TargetOf<Text>(c)->text();
    return true;
  }
  if (IsPath(c.property)) {
    // The start is kept besides the path because Apply takes the fixed axis of the 2D modes from
    // it.
    std::copy(std::begin(current), std::end(current), c.from);
    c.x->path.Build({current[0], current[1], current[2]});
    return true;
  }
  if (IsRotation(c.property)) {
    const Quaternion now = ToQuaternion(current);
    switch (c.x->rotateMode) {
      case RotateMode::Fast: {
        Quaternion end = Quaternion::Euler({c.x->endValue[0], c.x->endValue[1], c.x->endValue[2]});
        // q and -q are the same rotation, but interpolating between quaternions with a negative
        // dot product goes the long way. From identity (0, 0, 0, 1) to 270 degrees about Y, (0,
        // 0.71, 0, -0.71), the dot is -0.71; the flipped end (0, -0.71, 0, 0.71) is a turn of -90
        // degrees.
        if (Quaternion::Dot(now, end) < 0.0f) {
          end = {-end.x, -end.y, -end.z, -end.w};  // the same rotation, the short way round
        }
        Store(now, c.from);
        Store(end, c.to);
        return true;
      }
      case RotateMode::Beyond360:
        // Here both ends are Euler angles, not quaternions, so that full turns survive: 0 to 720
        // stays two turns, where a quaternion end would equal the start.
        Store(now.EulerAngles(), c.from);
        std::copy(std::begin(c.x->endValue), std::end(c.x->endValue), c.to);
        return true;
      case RotateMode::WorldAxisAdd:
      case RotateMode::LocalAxisAdd:
        // A mixed pair: `from` is a quaternion while `to` holds the angles to add, which Apply
        // scales by the progress.
        Store(now, c.from);
        std::copy(std::begin(c.x->endValue), std::end(c.x->endValue), c.to);
        return true;
    }
  }
  // For the virtual kinds ReadCurrent returned c.from itself, so there is nothing new to store.
  if (c.property != Property::VirtualFloat && c.property != Property::VirtualInt) {
    std::copy(std::begin(current), std::end(current), c.from);
  }
  // The end is copied anew from endValue, which stays as given even though ConstrainAxis
  // overwrites parts of c.to.
  std::copy(std::begin(c.x->endValue), std::end(c.x->endValue), c.to);
  if (c.x->axis != AxisConstraint::None) {
    ConstrainAxis(c);
  }
  return true;
}

// An empty handle means the tween never had a target object, so there is none to lose.
bool TweenEngine::TargetLost(const TweenCore& c) {
  return !c.target.empty() && TargetOf<Object>(c) == nullptr;
}

// Writes the value at progress e and returns false, writing nothing, when the target is gone.
// Paths, text and rotations each write and return in their own branch; `loop` only counts for the
// plain values at the end.
bool TweenEngine::Apply(TweenCore& c, float e, int loop) {
  if (TargetLost(c)) {
    return false;
  }
  if (IsPath(c.property)) {
    Vector3 p = c.x->path.At(e);
    // The path is computed in all three axes and the fixed one is then put back to its start
    // value.
    if (c.x->pathMode == PathMode::TopDown2D) {
      p.y = c.from[1];
    } else if (c.x->pathMode == PathMode::Sidescroller2D) {
      p.z = c.from[2];
    }
    auto* t = TargetOf<Transform>(c);
    if (c.property == Property::PathPosition) {
      t->setPosition(p);
    } else {
      t->setLocalPosition(p);
    }
    return true;
  }
  if (c.property == Property::Text) {
    const TypedTextOptions options{c.x->richText, c.x->scramble, c.x->scrambleChars};
    TypeText(c.x->fromText, c.x->toText, e, options, m_Random, c.x->textBuffer);
    Text* text = TargetOf<Text>(c);
    // Set only when it differs, as many steps give the same string: with 4 characters and no
    // scramble, t = 0.30 and t = 0.35 both show one.
    if (text->text() != c.x->textBuffer) {
      text->setText(c.x->textBuffer);
    }
    return true;
  }
  if (IsRotation(c.property)) {
    Transform* t = TargetOf<Transform>(c);
    // Only meaningful for the two axis-add modes, where c.to holds angles; in the others it goes
    // unused.
    const Vector3 add{c.to[0] * e, c.to[1] * e, c.to[2] * e};
    switch (c.x->rotateMode) {
      case RotateMode::Fast:
        // Unclamped, so a progress outside 0 to 1 turns past the ends.
        SetRotation(c, *t, Quaternion::SlerpUnclamped(ToQuaternion(c.from), ToQuaternion(c.to), e));
        return true;
      case RotateMode::Beyond360:
        SetRotation(c, *t,
                    Quaternion::Euler({c.from[0] + (c.to[0] - c.from[0]) * e,
                                       c.from[1] + (c.to[1] - c.from[1]) * e,
                                       c.from[2] + (c.to[2] - c.from[2]) * e}));
        return true;
      case RotateMode::WorldAxisAdd:
        // The added turn stands on the left to act about the outer axes; LocalAxisAdd puts it on
        // the right to act about the object's own. Both start from c.from each time, so steps do
        // not pile up.
        SetRotation(c, *t, Quaternion::Euler(add) * ToQuaternion(c.from));
        return true;
      case RotateMode::LocalAxisAdd:
        SetRotation(c, *t, ToQuaternion(c.from) * Quaternion::Euler(add));
        return true;
    }
  }
  // Every finished loop adds one whole change. From 2 to 5 in loop 2 at e = 0.5, the value is 2 +
  // 1.5 + 6 = 9.5; in the other modes steps is 0 and it is 3.5.
  const float steps = c.loopMode == LoopMode::Incremental ? static_cast<float>(loop) : 0.0f;
  float v[4];
  for (int i = 0; i < 4; ++i) {
    const float change = c.to[i] - c.from[i];
    v[i] = c.from[i] + change * e + change * steps;
  }
  WriteValue(c, v);
  return true;
}

}  // namespace engine
