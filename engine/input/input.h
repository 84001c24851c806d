// Input: the state of the pointer, the touches and the keys for the current frame, read as
// statics by everyone (scripts, the UI event system, widgets).
//
// Events come from input sources (a simulated source in headless runs, a window later). At the
// start of every frame (a BeginFrame hook) the state of the previous frame is aged — "went down
// this frame" flags are cleared, ended touches are dropped — and then every source is polled
// and its events are applied in the order given. The events applied in a frame stay readable
// for that frame (frameEvents), so that a press and a release arriving in the same frame are
// both seen by the event system.
//
// Pointers are fingers: each has a finger id (0 and up). The primary pointer, which the mouse
// calls read, is finger 0: mouse button 0 is down while finger 0 is, and mousePosition follows
// it (also while it hovers without a press). Keys are named in lower case ("return", "escape",
// "space", "a"). Main thread only.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/enum_names.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vector2 position;
  // Movement since the previous frame.
  Vector2 deltaPosition;
  TouchPhase phase = TouchPhase::Began;
};

// One raw event of an input source.
struct InputEvent {
  enum class Kind { PointerDown, PointerMove, PointerUp, KeyDown, KeyUp };
  Kind kind = Kind::PointerMove;
  int fingerId = 0;  // pointer events
  Vector2 position;  // pointer events, in screen pixels from the bottom-left corner
  std::string key;   // key events, lower case

  static InputEvent Down(Vector2 p, int finger = 0) { return {Kind::PointerDown, finger, p, {}}; }
  static InputEvent Move(Vector2 p, int finger = 0) { return {Kind::PointerMove, finger, p, {}}; }
  static InputEvent Up(Vector2 p, int finger = 0) { return {Kind::PointerUp, finger, p, {}}; }
  static InputEvent KeyDown(std::string k) { return {Kind::KeyDown, 0, {}, std::move(k)}; }
  static InputEvent KeyUp(std::string k) { return {Kind::KeyUp, 0, {}, std::move(k)}; }
  bool isPointer() const { return kind <= Kind::PointerUp; }
};

// Something that produces input events: polled once at the start of every frame.
class InputSource {
 public:
  virtual ~InputSource() = default;
  // Appends the events that happen in the frame now starting.
  virtual void Poll(std::vector<InputEvent>& out) = 0;
};

class Input {
 public:
  // ---- primary pointer (finger 0); only button 0 exists ----
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static Vector3 mousePosition();

  // ---- touches: fingers down now, and those that ended this frame ----
  static int touchCount();
  // The touch at `index` (0 .. touchCount()-1), in the order the fingers went down. An index
  // outside the range throws std::out_of_range.
  static Touch GetTouch(int index);
  static std::span<const Touch> touches();
  // The touch of a finger, or nullptr.
  static const Touch* FindTouch(int fingerId);

  // ---- keys ----
  static bool GetKey(std::string_view key);
  static bool GetKeyDown(std::string_view key);
  static bool GetKeyUp(std::string_view key);
  static bool anyKey();

  // ---- feeding ----
  // The events applied in this frame, in order.
  static std::span<const InputEvent> frameEvents();
  // Queues an event for the next frame (after the sources' events of that frame).
  static void Queue(InputEvent event);
  static void AddSource(std::shared_ptr<InputSource> source);
  static void RemoveSource(const std::shared_ptr<InputSource>& source);
  // Makes sure the frame hook that ages the state and polls the sources is installed (the
  // frame driver drops hooks when it is reset). Every call above does this itself.
  static void EnsureInstalled();
  // Runs what the frame hook runs: ages the state, polls the sources, applies their events.
  static void BeginFrame();

  // Nothing pressed, no touches, no sources, no queued events.
  static void Reset();
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::TouchPhase, {engine::TouchPhase::Began, "Began"},
                 {engine::TouchPhase::Moved, "Moved"},
                 {engine::TouchPhase::Stationary, "Stationary"},
                 {engine::TouchPhase::Ended, "Ended"}, {engine::TouchPhase::Canceled, "Canceled"});
