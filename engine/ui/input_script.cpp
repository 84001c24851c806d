/*
 * Turns a JSON list of timed events into an input source and plays it from inside the input poll.
 * Loading checks the entries one after another and registers a ScriptSource only when they have
 * all passed, so a bad script leaves nothing behind. From then on Poll compares the entries with
 * the frame count and the unscaled time and hands the due ones to Emit, which appends input events
 * or changes the application focus directly. Object paths are resolved in Emit, at the moment of
 * use, through ScreenPointOf.
 */
#include "engine/ui/input_script.h"
#include "engine/files/read_file.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>

#include "engine/base/scene_object.h"
#include "engine/common/json_text.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/render/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// One checked script entry. ParseEvent sets exactly one of `frame` and `time`, and Poll relies on
// that when it reads `time` without a test. A pointer event has either `point` or a non-empty
// `path`, and a key event has `key`. `index` is the place in the script, kept for messages.
struct ScriptEvent {
  enum class Type { Down, Move, Up, Click, KeyDown, KeyUp, Key, FocusLost, FocusGained };
  std::optional<std::int64_t> frame;
  std::optional<double> time;
  Type type = Type::Down;
  int finger = 0;
  std::optional<Vector2> point;
  std::string path;
  std::string key;
  std::size_t index = 0;
  bool done = false;
};

// Names must match exactly, including case; anything else gives nullopt, which ParseEvent reports
// together with the accepted names.
std::optional<ScriptEvent::Type> ParseType(const std::string& s) {
  using T = ScriptEvent::Type;
  if (s == "down") {
    return T::Down;
  }
  if (s == "move") {
    return T::Move;
  }
  if (s == "up") {
    return T::Up;
  }
  if (s == "click") {
    return T::Click;
  }
  if (s == "keyDown") {
    return T::KeyDown;
  }
  if (s == "keyUp") {
    return T::KeyUp;
  }
  if (s == "key") {
    return T::Key;
  }
  if (s == "focusLost") {
    return T::FocusLost;
  }
  if (s == "focusGained") {
    return T::FocusGained;
  }
  return std::nullopt;
}

bool IsFocus(ScriptEvent::Type t) {
  return t == ScriptEvent::Type::FocusLost || t == ScriptEvent::Type::FocusGained;
}

// ParseEvent treats a type that is neither focus nor pointer as a key event, so a new pointer type
// has to be listed here as well.
bool IsPointer(ScriptEvent::Type t) {
  return t == ScriptEvent::Type::Down || t == ScriptEvent::Type::Move ||
         t == ScriptEvent::Type::Up || t == ScriptEvent::Type::Click;
}

// Checks one entry; "" when it is good.
std::string ParseEvent(const Json& e, std::size_t index, ScriptEvent& out) {
  if (!e.is_object()) {
    return "expected an object";
  }
  static const char* const kKeys[] = {"frame", "time", "type", "x", "y", "path", "finger", "key"};
  // Unknown keys are refused so that a misspelt one, such as "fingr", is an error and not silently
  // ignored.
  for (const auto& [key, value] : e.items()) {
    bool known = false;
    for (const char* k : kKeys) {
      known = known || key == k;
    }
    if (!known) {
      return fmt::format("unknown key \"{}\"", key);
    }
  }
  out.index = index;
  const bool hasFrame = e.contains("frame");
  const bool hasTime = e.contains("time");
  // Equal flags mean both keys are present or both are missing, and either case is refused.
  if (hasFrame == hasTime) {
    return "needs exactly one of \"frame\" and \"time\"";
  }
  if (hasFrame) {
    if (!e["frame"].is_number_integer() || e["frame"].get<std::int64_t>() < 1) {
      return "\"frame\" must be a whole number of 1 or more";
    }
    out.frame = e["frame"].get<std::int64_t>();
  } else {
    // Written as a negated >= so that a value that is not a number would fail as well.
    if (!e["time"].is_number() || !(e["time"].get<double>() >= 0.0)) {
      return "\"time\" must be a number of seconds, 0 or more";
    }
    out.time = e["time"].get<double>();
  }
  if (!e.contains("type") || !e["type"].is_string()) {
    return "needs a \"type\" text";
  }
  const auto type = ParseType(e["type"].get<std::string>());
  if (!type) {
    return fmt::format(
        "unknown type \"{}\" (down, move, up, click, keyDown, keyUp, key, focusLost or "
        "focusGained)",
        e["type"].get<std::string>());
  }
  out.type = *type;
  if (IsFocus(out.type)) {
    if (e.contains("x") || e.contains("y") || e.contains("path") || e.contains("finger") ||
        e.contains("key")) {
      return "a focus event takes only \"frame\" or \"time\"";
    }
  } else if (IsPointer(out.type)) {
    const bool hasX = e.contains("x"), hasY = e.contains("y"), hasPath = e.contains("path");
    if (e.contains("key")) {
      return "a pointer event takes no \"key\"";
    }
    // Refuses a path mixed with a coordinate, and an entry with neither. An entry with "x" alone
    // gets past this test and is caught below, where both coordinates are required.
    if (hasPath == (hasX || hasY)) {
      return "needs either \"x\" and \"y\" or a \"path\"";
    }
    if (hasPath) {
      if (!e["path"].is_string() || e["path"].get<std::string>().empty()) {
        return "\"path\" must be a non-empty text";
      }
      out.path = e["path"].get<std::string>();
    } else {
      // The presence tests must come first: indexing a const Json with a missing key is not
      // allowed.
      if (!hasX || !hasY || !e["x"].is_number() || !e["y"].is_number()) {
        return "\"x\" and \"y\" must both be numbers";
      }
      out.point = Vector2(e["x"].get<float>(), e["y"].get<float>());
    }
    if (e.contains("finger")) {
      if (!e["finger"].is_number_integer() || e["finger"].get<std::int64_t>() < 0 ||
          e["finger"].get<std::int64_t>() > 9) {
        return "\"finger\" must be a whole number from 0 to 9";
      }
      out.finger = e["finger"].get<int>();
    }
  } else {
    if (e.contains("x") || e.contains("y") || e.contains("path") || e.contains("finger")) {
      return "a key event takes only \"key\"";
    }
    if (!e.contains("key") || !e["key"].is_string() || e["key"].get<std::string>().empty()) {
      return "needs a \"key\" text";
    }
    out.key = e["key"].get<std::string>();
  }
  return {};
}

class ScriptSource : public InputSource {
 public:
  ScriptSource(std::string name, std::vector<ScriptEvent> events)
      : m_Name(std::move(name)), m_Events(std::move(events)) {}

  void Poll(std::vector<InputEvent>& out) override {
    const std::int64_t frame = Time::frameCount();
    const double time = Time::unscaledTime();
    bool layoutFresh = false;
    // Events run in script order, not sorted by time. When several are due in one poll, the
    // earlier entry goes first even if its time is later.
    for (ScriptEvent& e : m_Events) {
      if (e.done) {
        continue;
      }
      // An overdue event still fires: if polling first happens at frame 5, an event for frame 3
      // plays then. The 1e-9 allowance keeps rounding in the clock from delaying a timed event by
      // a poll.
      const bool due = e.frame ? *e.frame <= frame : *e.time <= time + 1e-9;
      if (!due) {
        continue;
      }
      // Marked before Emit, so an event whose path cannot be resolved is reported once and not
      // tried again on the next poll.
      e.done = true;
      Emit(e, out, layoutFresh);
    }
  }

 private:
  void Emit(const ScriptEvent& e, std::vector<InputEvent>& out, bool& layoutFresh) {
    using T = ScriptEvent::Type;
    switch (e.type) {
      case T::KeyDown:
        out.push_back(InputEvent::KeyDown(e.key));
        return;
      case T::KeyUp:
        out.push_back(InputEvent::KeyUp(e.key));
        return;
      case T::Key:
        out.push_back(InputEvent::KeyDown(e.key));
        out.push_back(InputEvent::KeyUp(e.key));
        return;
      case T::FocusLost:
      case T::FocusGained:
        // The application's focus, as a window manager would change it: every component
        // (the scripts' main object through CLuaMgr) is told at once.
        Runtime::SetFocus(e.type == T::FocusGained);
        return;
      default:
        break;
    }
    Vector2 point;
    if (e.point) {
      point = *e.point;
    } else {
      // The flag belongs to Poll, so the canvases are updated at most once per poll, and only if a
      // path has to be resolved.
      if (!layoutFresh) {
        Canvas::ForceUpdateCanvases();  // so the object's rectangle is where it will be drawn
        layoutFresh = true;
      }
      const SceneObject* object = SceneObject::Find(e.path);
      const Result<Vector2> found =
          object == nullptr ? Fail("no active object at that path") : ScreenPointOf(*object);
      if (!found) {
        log::Error(fmt::format("input script {}: event {} (\"{}\"): {}; skipped", m_Name, e.index,
                               e.path, found.error()));
        return;
      }
      point = *found;
    }
    switch (e.type) {
      case T::Down:
        out.push_back(InputEvent::Down(point, e.finger));
        break;
      case T::Move:
        out.push_back(InputEvent::Move(point, e.finger));
        break;
      case T::Up:
        out.push_back(InputEvent::Up(point, e.finger));
        break;
      // Press and release go out in the same poll at the same point, so a click needs no separate
      // "up" entry.
      case T::Click:
        out.push_back(InputEvent::Down(point, e.finger));
        out.push_back(InputEvent::Up(point, e.finger));
        break;
      default:
        break;
    }
  }

  std::string m_Name;
  std::vector<ScriptEvent> m_Events;
};

}  // namespace

// An object with a UIRect is placed only through its canvas and never falls back to the main
// camera. The camera comes from the root canvas, so an object under a nested canvas is projected
// with the outer canvas's camera.
Result<Vector2> ScreenPointOf(const SceneObject& object) {
  if (const auto* rect = detail::As<UIRect>(&object.transform())) {
    const Canvas* canvas = object.GetComponentInParent<Canvas>();
    if (canvas == nullptr) {
      return Fail("the UI object is not under a canvas");
    }
    const Canvas* root = canvas->rootCanvas();
    return UIRect::WorldToScreenPoint(root->eventCamera(), rect->worldCenter());
  }
  const Camera* camera = Camera::main();
  if (camera == nullptr) {
    return Fail("no camera shows the object");
  }
  return camera->WorldToScreenPoint(object.transform().position()).xy();
}

Status LoadInputScriptText(std::string_view json, std::string_view sourceName) {
  const Result<Json> parsed = engine::json_text::Parse(json);
  if (!parsed) {
    return Fail(fmt::format("input script {}: not valid JSON: {}", sourceName, parsed.error()));
  }
  const Json& root = *parsed;
  // The script may be a bare list or an object whose single key is "events". `list` points into
  // `parsed`, which has to outlive the loop below.
  const Json* list = &root;
  if (root.is_object()) {
    for (const auto& [key, value] : root.items()) {
      if (key != "events") {
        return Fail(fmt::format("input script {}: unknown key \"{}\"", sourceName, key));
      }
    }
    if (!root.contains("events")) {
      return Fail(fmt::format("input script {}: needs an \"events\" list", sourceName));
    }
    list = &root["events"];
  }
  if (!list->is_array()) {
    return Fail(fmt::format("input script {}: \"events\" must be a list", sourceName));
  }
  std::vector<ScriptEvent> events;
  for (std::size_t i = 0; i < list->size(); ++i) {
    ScriptEvent e;
    // The first bad entry ends the load, and its half-filled event is dropped along with those
    // already read.
    if (std::string error = ParseEvent((*list)[i], i, e); !error.empty()) {
      return Fail(fmt::format("input script {}: events[{}]: {}", sourceName, i, error));
    }
    events.push_back(std::move(e));
  }
  // Reached only when the whole list is good. An empty list is accepted too and gives a source
  // that emits nothing.
  Input::AddSource(std::make_shared<ScriptSource>(std::string(sourceName), std::move(events)));
  return Ok();
}

Status LoadInputScript(const std::string& path) {
  const Result<std::string> text = ReadWholeFile(path);
  if (!text) {
    return Fail(fmt::format("input script {}: cannot be read", path));
  }
  // The path doubles as the source name, so later messages about entries and lookups name the
  // file.
  return LoadInputScriptText(*text, path);
}

}  // namespace engine
