// TweenCore: the pooled state of one tween or sequence, owned by the TweenEngine. Only the
// engine and the Tween handle touch it; everything else goes through Tween.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/handle.h"
#include "engine/tween/ease.h"
#include "engine/tween/tween_path.h"
#include "engine/tween/tween_types.h"

namespace engine {

class TweenEngine;

namespace tween_detail {

// What a tweener drives. The target kind fixes the type behind `target`.
enum class Property : std::uint8_t {
  None,               // sequences
  FloatRef,           // a float the caller owns
  VirtualFloat,       // onFloat(value)
  VirtualInt,         // onInt(value)
  Position,           // Transform, world
  LocalPosition,      // Transform
  LocalScale,         // Transform
  Rotation,           // Transform, world
  LocalRotation,      // Transform
  PathPosition,       // Transform, world, along `path`
  PathLocalPosition,  // Transform, local, along `path`
  AnchoredPosition,   // UIRect
  SizeDelta,          // UIRect
  GraphicColor,       // Graphic
  GraphicAlpha,       // Graphic
  CanvasGroupAlpha,   // CanvasGroup
  ImageFill,          // Image
  SliderValue,        // Slider
  CameraSize,         // Camera
  ScrollPosition,     // ScrollRect
  Text,               // Text (typed)
};

struct TweenCore;

// One entry of a sequence: a child tween or a callback, at a time from the sequence's start.
struct SequenceItem {
  float at = 0.0f;
  TweenCore* child = nullptr;
  std::function<void()> callback;
};

struct TweenCore {
  // ---- identity ----
  TweenEngine* engine = nullptr;
  std::uint32_t slot = 0;  // index in the engine's pool
  std::uint64_t id = 0;    // this use of the core; 0 while free
  TweenType type = TweenType::Tweener;
  Property property = Property::None;
  Handle target;              // the object driven (empty for value tweens)
  float* floatRef = nullptr;  // Property::FloatRef

  // ---- settings ----
  float duration = 0.0f;  // one loop, without the delay
  float delay = 0.0f;
  int loops = 1;  // -1: endless
  LoopMode loopMode = LoopMode::Restart;
  EaseType ease = kDefaultEase;
  float overshoot = kDefaultOvershoot;
  float period = 0.0f;
  float timeScale = 1.0f;
  UpdateType updateType = UpdateType::Normal;
  AxisConstraint axis = AxisConstraint::None;
  RotateMode rotateMode = RotateMode::Fast;
  PathMode pathMode = PathMode::Full3D;
  ScrambleMode scramble = ScrambleMode::None;
  bool richText = false;
  bool autoKill = true;

  // ---- state ----
  float elapsed = 0.0f;  // time since play began, delay included
  bool playing = false;
  bool started = false;  // past its delay: start values taken
  bool complete = false;
  bool killed = false;
  bool reversed = false;        // From() has swapped its values
  TweenCore* parent = nullptr;  // the sequence that owns it

  // ---- values: up to four floats (a vector, a colour, a quaternion) ----
  float from[4] = {};
  float to[4] = {};
  float endValue[4] = {};  // as given; `to` is derived from it when the tween starts
  std::string fromText;
  std::string toText;
  std::string textBuffer;
  std::string scrambleChars;
  TweenPath path;

  // ---- sequences ----
  std::vector<SequenceItem> items;
  int seqLoop = 0;       // the loop the last step was in
  float seqTime = 0.0f;  // and its time within that loop
  bool seqFresh = true;  // no step has run in this loop yet

  // ---- callbacks ----
  std::function<void()> onComplete;
  std::function<void()> onUpdate;
  std::function<void(float)> onFloat;
  std::function<void(int)> onInt;
};

}  // namespace tween_detail
}  // namespace engine
