#include "host/services/tween_helper.h"

#include <fmt/format.h>

#include <cmath>
#include <memory>
#include <utility>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_engine.h"
#include "engine/tween/tween_factory.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "host/ui/ui_text.h"

namespace host {

namespace tweens = engine::tweens;
using engine::Ref;
using engine::SceneObject;
using engine::Tween;

namespace {

// What a callback of one operation keeps: the scene object, the script callback and the tween
// it belongs to (so that it can stop it). It lives as long as the tween holds the callback.
struct Closure {
  Ref<SceneObject> go;
  CTweenHelper::ObjectCallback callback;
  Tween tw;
};

// Attaches "callback(go)" as tw's completion; with stop it then kills tw.
void OnCompleteCall(Tween& tw, SceneObject& go, CTweenHelper::ObjectCallback callback, bool stop) {
  if (!callback) {
    return;
  }
  auto record = std::make_shared<Closure>(Closure{Ref<SceneObject>(&go), std::move(callback), tw});
  tw.OnComplete([record, stop] {
    record->callback(record->go.get());
    if (stop && record->tw.IsActive()) {
      record->tw.Kill();
    }
  });
}

engine::Status Missing(std::string_view operation, const SceneObject& go, std::string_view what) {
  return engine::Fail(
      fmt::format("CTweenHelper Error : {} needs {} on '{}'", operation, what, go.name()));
}

engine::UIRect* RectOf(SceneObject& go) {
  return dynamic_cast<engine::UIRect*>(&go.transform());
}

// The graphic the colour operations tween: the UI image, or else any UI text.
engine::Graphic* ImageOrText(SceneObject& go) {
  if (auto* image = go.GetComponent<engine::Image>()) {
    return image;
  }
  return go.GetComponent<engine::Text>();
}

// Easing, then start delay, then (when asked) the turn-around, as every move applies them.
Tween& EaseDelayFrom(Tween& tw, engine::EaseType ease, float delay, bool isFrom) {
  tw.SetEase(ease).SetDelay(delay);
  if (isFrom) {
    tw.From();
  }
  return tw;
}

}  // namespace

Tween CTweenHelper::MoveXYZ(SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                            ObjectCallback luaFunc, float delayTime, bool isFrom) {
  Tween tw = tweens::Move(go.transform(), endValue, duration);
  EaseDelayFrom(tw, eType, delayTime, isFrom);
  OnCompleteCall(tw, go, std::move(luaFunc), true);
  return tw;
}

Tween CTweenHelper::LocalMove(SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                              ObjectCallback luaFunc, float delayTime, bool isFrom) {
  Tween tw = tweens::LocalMove(go.transform(), endvalue, duration);
  EaseDelayFrom(tw, etype, delayTime, isFrom);
  OnCompleteCall(tw, go, std::move(luaFunc), true);
  return tw;
}

Tween CTweenHelper::LocalMoveLoop(SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                                  std::int32_t loopNum, ObjectCallback luaFunc, float delayTime,
                                  bool isFrom) {
  Tween tw = tweens::LocalMove(go.transform(), endvalue, duration);
  EaseDelayFrom(tw, etype, delayTime, isFrom).SetLoops(loopNum, LoopMode::Yoyo);
  OnCompleteCall(tw, go, std::move(luaFunc), true);
  return tw;
}

engine::Result<Tween> CTweenHelper::Move(SceneObject& go, Vector2 endvalue, EaseType etype,
                                         float duration, ObjectCallback luafunc, float delayTime,
                                         bool isFrom) {
  engine::UIRect* rect = RectOf(go);
  if (rect == nullptr) {
    return Missing("Move", go, "a UI rectangle").failure();
  }
  Tween tw = tweens::AnchorPos(*rect, endvalue, duration);
  EaseDelayFrom(tw, etype, delayTime, isFrom);
  OnCompleteCall(tw, go, std::move(luafunc), false);
  return tw;
}

void CTweenHelper::ScrollRectSlideTo(engine::UIRect& rtContent, std::int32_t direction,
                                     float position, float time, LuaCallback luaFunc) {
  Tween tw = direction != 0 ? tweens::AnchorPosX(rtContent, -position, time)
                            : tweens::AnchorPosY(rtContent, position, time);
  tw.OnComplete([luaFunc = std::move(luaFunc)] {
    if (luaFunc) {
      luaFunc();
    }
  });
}

Tween CTweenHelper::Rotate(SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                           ObjectCallback luaFunc, float delayTime) {
  Tween tw = tweens::Rotate(go.transform(), endValue, duration);
  EaseDelayFrom(tw, eType, delayTime, false).SetAutoKill(true);
  OnCompleteCall(tw, go, std::move(luaFunc), true);
  return tw;
}

Tween CTweenHelper::LocalRotate(SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                                ObjectCallback luaFunc, float delayTime) {
  Tween tw = tweens::LocalRotate(go.transform(), endValue, duration);
  EaseDelayFrom(tw, eType, delayTime, false).SetAutoKill(true);
  OnCompleteCall(tw, go, std::move(luaFunc), true);
  return tw;
}

Tween CTweenHelper::RotateLoop(SceneObject& go, Vector3 endValue, EaseType eType, float duration,
                               std::int32_t loopNum, ObjectCallback luaFunc, float /*delayTime*/) {
  Tween tw = tweens::Rotate(go.transform(), endValue, duration)
                 .SetEase(eType)
                 .SetAutoKill(true)
                 .SetLoops(loopNum, LoopMode::Yoyo);
  OnCompleteCall(tw, go, std::move(luaFunc), false);
  return tw;
}

Tween CTweenHelper::FlyXYZ(SceneObject& go, Vector3 startvalue, Vector3 centrevalue,
                           Vector3 endvalue, float delayTimer1, float delayTimer2, EaseType etype,
                           ObjectCallback luaFunc) {
  struct Flight {
    Ref<SceneObject> go;
    Ref<engine::Transform> transform;
    EaseType ease;
    float popTime;
    ObjectCallback callback;
    std::vector<Vector3> path;
    Tween tw;
  };
  auto flight = std::make_shared<Flight>(Flight{Ref<SceneObject>(&go),
                                                Ref<engine::Transform>(&go.transform()),
                                                etype,
                                                delayTimer2,
                                                std::move(luaFunc),
                                                {startvalue, centrevalue, endvalue},
                                                {}});
  go.SetActive(false);
  Tween sequence = tweens::Sequence();
  sequence.AppendInterval(delayTimer1 + 0.25f);

  go.transform().setLocalScale(Vector3::Zero());
  // A scale from 0 to 0: it only measures the time before the flight.
  flight->tw = tweens::Scale(go.transform(), Vector3::Zero(), delayTimer1);
  flight->tw.OnComplete([flight] {
    if (engine::Transform* t = flight->transform.get()) {
      tweens::Path(*t, flight->path, 1.0f, engine::PathType::CatmullRom, engine::PathMode::Full3D,
                   10)
          .SetEase(flight->ease);
    }
  });
  sequence.AppendCallback([flight] {
    SceneObject* o = flight->go.get();
    if (o == nullptr) {
      return;
    }
    o->SetActive(true);
    o->transform().setLocalScale({1.2f, 1.2f, 1.2f});
    tweens::Scale(o->transform(), Vector3::One(), flight->popTime).SetEase(flight->ease);
  });
  sequence.AppendInterval(delayTimer2);
  sequence.AppendCallback([flight] {
    if (flight->callback) {
      flight->callback(flight->go.get());
    }
    if (flight->tw.IsActive()) {
      flight->tw.Kill();
    }
  });
  return flight->tw;
}

Tween CTweenHelper::ScaleXYZ(SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                             ObjectCallback luafunc, float delayTime) {
  Tween tw = tweens::Scale(go.transform(), endvalue, duration).SetEase(etype).SetDelay(delayTime);
  OnCompleteCall(tw, go, std::move(luafunc), true);
  return tw;
}

Tween CTweenHelper::ScaleXYZLoop(SceneObject& go, Vector3 endvalue, EaseType etype, float duration,
                                 std::int32_t loopNum, ObjectCallback luafunc, LoopMode lType,
                                 float delay) {
  Tween tw = tweens::Scale(go.transform(), endvalue, duration)
                 .SetEase(etype)
                 .SetDelay(delay)
                 .SetLoops(loopNum, lType);
  OnCompleteCall(tw, go, std::move(luafunc), true);
  return tw;
}

engine::Result<Tween> CTweenHelper::ScaleXY(SceneObject& go, Vector2 endvalue, EaseType etype,
                                            float duration, ObjectCallback luafunc,
                                            float /*delayTime*/) {
  engine::UIRect* rect = RectOf(go);
  if (rect == nullptr) {
    return Missing("ScaleXY", go, "a UI rectangle").failure();
  }
  Tween tw = tweens::Scale(*rect, {endvalue.x, endvalue.y, 0.0f}, duration).SetEase(etype);
  OnCompleteCall(tw, go, std::move(luafunc), false);
  return tw;
}

engine::Result<Tween> CTweenHelper::DOSizeDelta(SceneObject& go, Vector2 endValue, EaseType etype,
                                                float duration, ObjectCallback luafunc) {
  engine::UIRect* rect = RectOf(go);
  if (rect == nullptr) {
    return Missing("DOSizeDelta", go, "a UI rectangle").failure();
  }
  Tween tw = tweens::SizeDelta(*rect, endValue, duration).SetEase(etype);
  OnCompleteCall(tw, go, std::move(luafunc), false);
  return tw;
}

engine::Result<Tween> CTweenHelper::Fade(SceneObject& go, float to, float duration,
                                         ObjectCallback luafunc, float delay) {
  Tween tw;
  if (auto* image = go.GetComponent<engine::Image>()) {
    tw = tweens::Fade(*image, to, duration);
  } else if (auto* text = go.GetComponent<CUIText>()) {
    tw = tweens::Fade(*text, to, duration);
  } else {
    return Missing("Fade", go, "an image or a CUIText").failure();
  }
  tw.SetDelay(delay);
  OnCompleteCall(tw, go, std::move(luafunc), true);
  return tw;
}

engine::Result<Tween> CTweenHelper::FadeLoop(SceneObject& go, float to, float duration,
                                             std::int32_t loopNum, ObjectCallback luafunc,
                                             LoopMode loopType, float delay) {
  engine::Graphic* graphic = ImageOrText(go);
  if (graphic == nullptr) {
    return Missing("FadeLoop", go, "an image or a text").failure();
  }
  // A text always goes there and back, whatever mode was asked for.
  const bool isImage = dynamic_cast<engine::Image*>(graphic) != nullptr;
  Tween tw = tweens::Fade(*graphic, to, duration)
                 .SetLoops(loopNum, isImage ? loopType : LoopMode::Yoyo)
                 .SetDelay(delay);
  OnCompleteCall(tw, go, std::move(luafunc), true);
  return tw;
}

engine::Result<Tween> CTweenHelper::FadeGroup(SceneObject& go, float to, float duration,
                                              float delay, ObjectCallback luafunc) {
  auto* group = go.GetComponent<engine::CanvasGroup>();
  if (group == nullptr) {
    return Missing("FadeGroup", go, "a canvas group").failure();
  }
  Tween tw = tweens::Fade(*group, to, duration).SetDelay(delay);
  auto record = std::make_shared<Closure>(Closure{Ref<SceneObject>(&go), std::move(luafunc), tw});
  tw.OnComplete([record] {
    if (record->callback) {
      record->callback(record->go.get());
    }
    if (record->tw.IsActive()) {
      record->tw.Kill();
    }
  });
  return tw;
}

engine::Result<Tween> CTweenHelper::TweenColor(SceneObject& go, engine::Color col, float duration,
                                               ObjectCallback luafunc, float delay) {
  engine::Graphic* graphic = ImageOrText(go);
  if (graphic == nullptr) {
    return Missing("TweenColor", go, "an image or a text").failure();
  }
  Tween tw = tweens::ColorTo(*graphic, col, duration).SetDelay(delay);
  OnCompleteCall(tw, go, std::move(luafunc), true);
  return tw;
}

engine::Result<Tween> CTweenHelper::TweenColorLoop(SceneObject& go, engine::Color col,
                                                   float duration, std::int32_t loopNum,
                                                   ObjectCallback luafunc, LoopMode lType,
                                                   float delay) {
  engine::Graphic* graphic = ImageOrText(go);
  if (graphic == nullptr) {
    return Missing("TweenColorLoop", go, "an image or a text").failure();
  }
  Tween tw = tweens::ColorTo(*graphic, col, duration).SetDelay(delay).SetLoops(loopNum, lType);
  OnCompleteCall(tw, go, std::move(luafunc), false);
  return tw;
}

engine::Result<Tween> CTweenHelper::Text(SceneObject& go, std::string to, float duration,
                                         ObjectCallback callBack, bool rich) {
  if (go.GetComponent<CUIText>() == nullptr) {
    return Missing("Text", go, "a CUIText").failure();
  }
  return ChineseText(go, std::move(to), duration, std::move(callBack), rich);
}

Tween CTweenHelper::ChineseText(SceneObject& go, std::string to, float duration,
                                ObjectCallback callBack, bool rich) {
  auto* text = go.GetComponent<CUIText>();
  if (text == nullptr) {
    return Tween();
  }
  // Characters not typed yet show as spaces.
  Tween tw =
      tweens::TypeText(*text, std::move(to), duration, rich, engine::ScrambleMode::Custom, " ");
  OnCompleteCall(tw, go, std::move(callBack), true);
  return tw;
}

Tween CTweenHelper::Number(float start, float final, float duration, NumberCallback updateFunc) {
  return tweens::Virtual(start, final, duration, std::move(updateFunc));
}

engine::Result<Tween> CTweenHelper::DoValue(SceneObject& go, float endValue, float duration,
                                            ObjectCallback luafunc) {
  auto* slider = go.GetComponent<engine::Slider>();
  if (slider == nullptr) {
    return Missing("DoValue", go, "a slider").failure();
  }
  Tween tw = tweens::SliderValue(*slider, endValue, duration);
  OnCompleteCall(tw, go, std::move(luafunc), false);
  return tw;
}

Tween CTweenHelper::Empty(std::int32_t args, float duration, LuaCallback luaFunc) {
  // An integer from args to args: a plain timer.
  Tween tw = tweens::VirtualInt(args, args, duration, nullptr);
  auto holder = std::make_shared<Tween>(tw);
  tw.OnComplete([holder, luaFunc = std::move(luaFunc)] {
    if (luaFunc) {
      luaFunc();
    }
    if (holder->IsActive()) {
      holder->Kill();
    }
  });
  return tw;
}

Tween CTweenHelper::CameraSize(engine::Camera& camera, float endValue, float duration,
                               LuaCallback luaFunc) {
  Tween tw = tweens::CameraSize(camera, endValue, duration);
  tw.OnComplete([luaFunc = std::move(luaFunc)] {
    if (luaFunc) {
      luaFunc();
    }
  });
  return tw;
}

Tween CTweenHelper::ScrollNumber(engine::Text& text, float startValue, float endValue,
                                 float duration) {
  Ref<engine::Text> target(&text);
  return tweens::Virtual(startValue, endValue, duration, [target](float value) {
    if (engine::Text* t = target.get()) {
      t->setText(std::to_string(static_cast<long long>(std::floor(value))));
    }
  });
}

Tween CTweenHelper::SpriteFillNumber(engine::Image& image, float startValue, float endValue,
                                     float duration) {
  Ref<engine::Image> target(&image);
  return tweens::Virtual(startValue, endValue, duration, [target](float value) {
    if (engine::Image* i = target.get()) {
      i->setFillAmount(value);
    }
  });
}

void CTweenHelper::Kill(Tween tw) {
  if (tw.IsActive()) {
    tw.Kill(false);
  }
}

void CTweenHelper::KillAll() {
  engine::TweenEngine::Current().KillAll(false);
}

void CTweenHelper::Pause(SceneObject& /*go*/) {}

}  // namespace host
