// TweenCore: the pooled state of one tween or sequence, owned by the TweenEngine. Only the
// engine and the Tween handle touch it; everything else goes through Tween.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/handle/handle.h"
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

// What the step's fast path writes for a tween it may step without the general step (None: the
// general step). A cache of the tween's settings and state, worked out by the step itself after
// it stepped the tween the general way; whatever may change those (a Tween handle's use, a kill,
// a pause, a completion, a restart, joining a sequence) sets it back to None.
enum class FastKind : std::uint8_t { None, FloatRef, Position, LocalPosition, LocalScale };

// One entry of a sequence: a child tween or a callback, at a time from the sequence's start.
struct SequenceItem {
  float at = 0.0f;
  TweenCore* child = nullptr;
  std::function<void()> callback;
};

// What only some tweens use (texts, paths, sequences, callbacks, some settings). It lives in a
// block of its own beside the cores, so that stepping many tweens only walks the small cores.
struct TweenExtras {
  AxisConstraint axis = AxisConstraint::None;
  RotateMode rotateMode = RotateMode::Fast;
  PathMode pathMode = PathMode::Full3D;
  ScrambleMode scramble = ScrambleMode::None;
  bool richText = false;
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

// What the per-frame step reads, in two cache lines per tween: the values and the clock in the
// first, the settings and flags in the second.
struct alignas(64) TweenCore {
  float* floatRef = nullptr;  // Property::FloatRef
  Handle target;              // the object driven (empty for value tweens)
  float from[4] = {};
  float to[4] = {};
  float elapsed = 0.0f;   // time since play began, delay included
  float duration = 0.0f;  // one loop, without the delay
  float delay = 0.0f;
  float timeScale = 1.0f;

  int loops = 1;  // -1: endless
  float overshoot = kDefaultOvershoot;
  float period = 0.0f;
  EaseType ease = kDefaultEase;
  Property property = Property::None;
  FastKind fast = FastKind::None;
  TweenType type = TweenType::Tweener;
  LoopMode loopMode = LoopMode::Restart;
  UpdateType updateType = UpdateType::Normal;
  bool playing = false;
  bool started = false;  // past its delay: start values taken
  bool complete = false;
  bool killed = false;
  bool reversed = false;  // From() has swapped its values
  bool autoKill = true;
  bool hasUpdateCallback = false;  // onUpdate may be set (a hint for the fast step)
  std::uint32_t slot = 0;          // index in the engine's pool
  std::uint64_t id = 0;            // this use of the core; 0 while free
  TweenEngine* engine = nullptr;
  TweenExtras* x = nullptr;     // its extras (fixed for the core's life)
  TweenCore* parent = nullptr;  // the sequence that owns it
};

}  // namespace tween_detail
}  // namespace engine
