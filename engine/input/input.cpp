/*
 * Folds raw input events into one shared state that the static queries read. Once per frame
 * BeginFrame ages that state, gathers events from the sources and then from the queue, and passes
 * each to Apply, which alone changes touches, keys and mouse flags in response to events. Apart
 * from RemoveSource and Reset, the public calls other than BeginFrame install the frame hook
 * before touching the state, so the first query is enough to start the cycle.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/context/context.h"
#include "engine/loop/runtime.h"

namespace engine {
namespace {

struct State {
  std::vector<Touch> touches;
  std::vector<InputEvent> frameEvents;
  std::vector<InputEvent> queued;
  std::vector<std::shared_ptr<InputSource>> sources;
  // Holds each key once, because Apply checks before adding; keysDown and keysUp may hold repeats
  // within a frame.
  std::vector<std::string> keysHeld;
  std::vector<std::string> keysDown;
  std::vector<std::string> keysUp;
  Vector2 mousePosition;
  bool mouseHeld = false;
  bool mouseDown = false;
  bool mouseUp = false;
};

struct InputState {
  State state;
};

State& S() {
  return HotState<InputState>::Get().state;
}

// Returns a pointer into the touches vector, so it is good only until a touch is added or erased.
// PointerDown reuses an entry it finds here, which keeps at most one touch per finger.
Touch* FindMutable(int fingerId) {
  for (Touch& t : S().touches) {
    if (t.fingerId == fingerId) {
      return &t;
    }
  }
  return nullptr;
}

bool Contains(const std::vector<std::string>& keys, std::string_view key) {
  return std::find(keys.begin(), keys.end(), key) != keys.end();
}

// Applies one event on top of those before it, so order matters. A press and release of finger 0
// in one frame leave mouseDown and mouseUp both true and mouseHeld false.
void Apply(const InputEvent& e) {
  State& s = S();
  switch (e.kind) {
    case InputEvent::Kind::PointerDown: {
      Touch* t = FindMutable(e.fingerId);
      if (t == nullptr) {
        s.touches.push_back(Touch{e.fingerId, e.position, {}, TouchPhase::Began});
      } else {
        // Down again after an up in the same frame, or a repeated down: a fresh press.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        t->phase = TouchPhase::Began;
      }
      if (e.fingerId == 0) {
        s.mouseHeld = true;
        s.mouseDown = true;
        s.mousePosition = e.position;
      }
      break;
    }
    case InputEvent::Kind::PointerMove: {
      if (Touch* t = FindMutable(e.fingerId);
          t != nullptr && t->phase != TouchPhase::Ended && t->phase != TouchPhase::Canceled) {
        // Add to the delta before overwriting the position. Several moves in a frame accumulate: x
        // going from 0 to 3 to 5 adds 3, then 2, giving 5.
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // A touch that began this frame stays Began even if it also moves, so readers still see
        // the press.
        if (t->phase != TouchPhase::Began) {
          t->phase = TouchPhase::Moved;
        }
      }
      if (e.fingerId == 0) {
        s.mousePosition = e.position;
      }
      break;
    }
    case InputEvent::Kind::PointerUp: {
      if (Touch* t = FindMutable(e.fingerId); t != nullptr) {
        t->deltaPosition += e.position - t->position;
        t->position = e.position;
        // The entry is kept, marked Ended, until the next BeginFrame erases it, so the release can
        // be read for the rest of this frame.
        t->phase = TouchPhase::Ended;
      }
      if (e.fingerId == 0) {
        s.mouseHeld = false;
        s.mouseUp = true;
        s.mousePosition = e.position;
      }
      break;
    }
    case InputEvent::Kind::KeyDown:
      // A repeated key down leaves the held list alone but is still recorded in keysDown, so
      // GetKeyDown reports it again.
      if (!Contains(s.keysHeld, e.key)) {
        s.keysHeld.push_back(e.key);
      }
      s.keysDown.push_back(e.key);
      break;
    case InputEvent::Kind::KeyUp:
      std::erase(s.keysHeld, e.key);
      s.keysUp.push_back(e.key);
      break;
  }
  s.frameEvents.push_back(e);
}

}  // namespace

void Input::EnsureInstalled() {
  Runtime::EnsureHook(FramePhase::BeginFrame, &Input::BeginFrame);
}

void Input::BeginFrame() {
  State& s = S();
  // Erase finished touches before the loop below, which would otherwise turn them Stationary and
  // keep them.
  std::erase_if(s.touches, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : s.touches) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  s.frameEvents.clear();
  s.keysDown.clear();
  s.keysUp.clear();
  s.mouseDown = false;
  s.mouseUp = false;

  std::vector<InputEvent> events;
  // A source may remove itself while polled; poll a copy of the list.
  const auto sources = s.sources;
  for (const auto& source : sources) {
    source->Poll(events);
  }
  // Merging after the polls means an event that a source queues while being polled is still
  // applied in this frame.
  events.insert(events.end(), std::make_move_iterator(s.queued.begin()),
                std::make_move_iterator(s.queued.end()));
  s.queued.clear();
  for (const InputEvent& e : events) {
    Apply(e);
  }
}

bool Input::GetMouseButton(int button) {
  EnsureInstalled();
  return button == 0 && S().mouseHeld;
}

bool Input::GetMouseButtonDown(int button) {
  EnsureInstalled();
  return button == 0 && S().mouseDown;
}

bool Input::GetMouseButtonUp(int button) {
  EnsureInstalled();
  return button == 0 && S().mouseUp;
}

Vector3 Input::mousePosition() {
  EnsureInstalled();
  return Vector3(S().mousePosition, 0.0f);
}

int Input::touchCount() {
  EnsureInstalled();
  return static_cast<int>(S().touches.size());
}

Touch Input::GetTouch(int index) {
  EnsureInstalled();
  const auto& touches = S().touches;
  if (index < 0 || static_cast<std::size_t>(index) >= touches.size()) {
    // The size becomes an int before 1 is subtracted, so with no touches the text reads "0..-1"
    // rather than a huge wrapped number.
    throw std::out_of_range("Input.GetTouch: index " + std::to_string(index) + " is outside 0.." +
                            std::to_string(static_cast<int>(touches.size()) - 1));
  }
  return touches[static_cast<std::size_t>(index)];
}

// The span views the live vector; do not keep it past the frame, since BeginFrame erases and adds
// touches.
std::span<const Touch> Input::touches() {
  EnsureInstalled();
  return S().touches;
}

const Touch* Input::FindTouch(int fingerId) {
  EnsureInstalled();
  return FindMutable(fingerId);
}

bool Input::GetKey(std::string_view key) {
  EnsureInstalled();
  return Contains(S().keysHeld, key);
}

bool Input::GetKeyDown(std::string_view key) {
  EnsureInstalled();
  return Contains(S().keysDown, key);
}

bool Input::GetKeyUp(std::string_view key) {
  EnsureInstalled();
  return Contains(S().keysUp, key);
}

// Touches count too, including one that ended this frame.
bool Input::anyKey() {
  EnsureInstalled();
  return !S().keysHeld.empty() || S().mouseHeld || !S().touches.empty();
}

std::span<const InputEvent> Input::frameEvents() {
  EnsureInstalled();
  return S().frameEvents;
}

void Input::Queue(InputEvent event) {
  EnsureInstalled();
  S().queued.push_back(std::move(event));
}

// Null is ignored. A source added twice is polled twice per frame, and RemoveSource drops both
// entries.
void Input::AddSource(std::shared_ptr<InputSource> source) {
  EnsureInstalled();
  if (source) {
    S().sources.push_back(std::move(source));
  }
}

void Input::RemoveSource(const std::shared_ptr<InputSource>& source) {
  std::erase(S().sources, source);
}

// Drops held keys and touches without recording any up events, and invalidates spans and touch
// pointers handed out earlier.
void Input::Reset() {
  S() = State{};
}

}  // namespace engine
