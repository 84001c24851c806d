/*
 * Builds animation clips from their JSON form and edits their event and curve lists. Parse stops
 * at the first fault and returns an error; it adds entries through AddEvent and SetCurve, so
 * loaded and later-added data follow the same order and replacement rules. Curve keys go through
 * ReadKeys and property names through ParseAnimatedProperty. Each list has a version counter,
 * which the edits here raise so that a player can notice the change.
 */
#include "engine/assets/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <nlohmann/json.hpp>
#include <utility>

#include "engine/common/text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// A JSON number that is finite as a float.
bool ReadFinite(const Json& object, const char* key, float& out) {
  // Presence is tested first because indexing a const JSON object with an absent key is undefined
  // in nlohmann::json.
  if (!object.contains(key) || !object[key].is_number()) {
    return false;
  }
  out = object[key].get<float>();
  // A number beyond the float range, such as 1e39, becomes infinite in the conversion and is
  // refused here.
  return std::isfinite(out);
}

constexpr std::array<std::pair<std::string_view, AnimatedChannel>, 9> kTransformProperties = {{
    {"localPosition.x", AnimatedChannel::PositionX},
    {"localPosition.y", AnimatedChannel::PositionY},
    {"localPosition.z", AnimatedChannel::PositionZ},
    {"localEulerAngles.x", AnimatedChannel::EulerX},
    {"localEulerAngles.y", AnimatedChannel::EulerY},
    {"localEulerAngles.z", AnimatedChannel::EulerZ},
    {"localScale.x", AnimatedChannel::ScaleX},
    {"localScale.y", AnimatedChannel::ScaleY},
    {"localScale.z", AnimatedChannel::ScaleZ},
}};

constexpr std::array<std::pair<std::string_view, AnimatedChannel>, 8> kMaterialChannels = {{
    {"r", AnimatedChannel::MaterialColorR},
    {"g", AnimatedChannel::MaterialColorG},
    {"b", AnimatedChannel::MaterialColorB},
    {"a", AnimatedChannel::MaterialColorA},
    {"x", AnimatedChannel::MaterialVectorX},
    {"y", AnimatedChannel::MaterialVectorY},
    {"z", AnimatedChannel::MaterialVectorZ},
    {"w", AnimatedChannel::MaterialVectorW},
}};

// Errors name only the key's index; Parse puts the curve in front, as in "curve 2: key 1 needs
// ...".
Result<AnimationCurve> ReadKeys(const Json& keys) {
  if (!keys.is_array() || keys.empty()) {
    return Fail("\"keys\" must be a non-empty array");
  }
  std::vector<Keyframe> frames;
  frames.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const Json& k = keys[i];
    Keyframe frame;
    if (!k.is_object() || !ReadFinite(k, "time", frame.time) ||
        !ReadFinite(k, "value", frame.value)) {
      return Fail(fmt::format("key {} needs a finite \"time\" and \"value\"", i));
    }
    // An absent tangent keeps the Keyframe default, while a present one that is not a finite
    // number fails the whole curve.
    for (auto [key, slot] :
         {std::pair{"inTangent", &frame.inTangent}, std::pair{"outTangent", &frame.outTangent}}) {
      if (k.contains(key) && !ReadFinite(k, key, *slot)) {
        return Fail(fmt::format("key {}: \"{}\" must be a finite number", i, key));
      }
    }
    // Times 0, 0.5, 0.5 fail at key 2. Without this test AnimationCurve would sort the keys and
    // let the later of two equal times replace the earlier.
    if (!frames.empty() && !(frame.time > frames.back().time)) {
      return Fail(
          fmt::format("key {} at {} s does not come after the key before it", i, frame.time));
    }
    frames.push_back(frame);
  }
  return AnimationCurve(std::move(frames));
}

}  // namespace

// "material._Color.r" leaves "_Color.r" after the prefix, which splits into the name "_Color" and
// the channel "r". The split is at the first dot, so "material.a.b.r" leaves the part "b.r",
// matches no channel and gives nullopt. Names are compared exactly, case included.
std::optional<AnimatedProperty> ParseAnimatedProperty(std::string_view name) {
  for (const auto& [text, channel] : kTransformProperties) {
    if (name == text) {
      return AnimatedProperty{channel, {}};
    }
  }
  constexpr std::string_view kMaterial = "material.";
  if (!name.starts_with(kMaterial)) {
    return std::nullopt;
  }
  std::string_view rest = name.substr(kMaterial.size());
  const std::size_t dot = rest.find('.');
  const std::string_view value = rest.substr(0, dot);
  if (value.empty()) {
    return std::nullopt;
  }
  // No dot means a plain float value; returning here also keeps dot + 1 below from wrapping round
  // to 0.
  if (dot == std::string_view::npos) {
    return AnimatedProperty{AnimatedChannel::MaterialFloat, std::string(value)};
  }
  const std::string_view part = rest.substr(dot + 1);
  for (const auto& [text, channel] : kMaterialChannels) {
    if (part == text) {
      return AnimatedProperty{channel, std::string(value)};
    }
  }
  return std::nullopt;
}

AnimationClip::AnimationClip(std::string name, float length) : Asset(kKind, std::move(name)) {
  setLength(length);
}

void AnimationClip::setLength(float seconds) {
  if (std::isfinite(seconds) && seconds >= 0.0f) {
    m_Length = seconds;
  }
}

Result<std::shared_ptr<AnimationClip>> AnimationClip::Parse(std::string name,
                                                            std::string_view json) {
  // Text nested too deeply is not given to the parser. It becomes the same discarded value that
  // the parser, with exceptions switched off, returns for bad syntax, so one test covers both.
  const Json root = engine::text::JsonTooDeep(json) ? Json(Json::value_t::discarded)
                                                    : Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return Fail("not a JSON object");
  }
  // Read before the events, whose times are checked against it.
  float length = 0.0f;
  if (!ReadFinite(root, "length", length) || length < 0) {
    return Fail("\"length\" must be a number of seconds, zero or more");
  }
  auto clip = std::make_shared<AnimationClip>(std::move(name), length);
  if (root.contains("loop")) {
    if (!root["loop"].is_boolean()) {
      return Fail("\"loop\" must be true or false");
    }
    clip->m_Loop = root["loop"].get<bool>();
  }
  if (root.contains("events")) {
    const Json& events = root["events"];
    if (!events.is_array()) {
      return Fail("\"events\" must be an array");
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Json& e = events[i];
      float time = 0.0f;
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
          !e.contains("function") || !e["function"].is_string() ||
          e["function"].get<std::string>().empty()) {
        return Fail(fmt::format("event {} needs a \"time\" and a non-empty \"function\"", i));
      }
      // value() below throws when a present key has the wrong type, so the type is checked first.
      if (e.contains("string") && !e["string"].is_string()) {
        return Fail(fmt::format("event {}: \"string\" must be a string", i));
      }
      if (!ReadFinite(e, "time", time) || time < 0.0f || time > clip->m_Length) {
        return Fail(fmt::format("event {} at {} s lies outside the clip's 0..{} s", i,
                                e["time"].dump(), clip->m_Length));
      }
      clip->AddEvent({time, e["function"].get<std::string>(), e.value("string", std::string())});
    }
  }
  if (root.contains("curves")) {
    const Json& curves = root["curves"];
    if (!curves.is_array()) {
      return Fail("\"curves\" must be an array");
    }
    for (std::size_t i = 0; i < curves.size(); ++i) {
      const Json& c = curves[i];
      if (!c.is_object() || !c.contains("property") || !c["property"].is_string() ||
          (c.contains("path") && !c["path"].is_string()) || !c.contains("keys")) {
        return Fail(
            fmt::format("curve {} needs a \"property\", \"keys\" and a string \"path\"", i));
      }
      Result<AnimationCurve> keys = ReadKeys(c["keys"]);
      if (!keys) {
        return Fail(fmt::format("curve {}: {}", i, keys.error()));
      }
      const std::string property = c["property"].get<std::string>();
      std::string path = c.value("path", std::string());
      // SetCurve would silently replace an earlier curve of the same path and property, so a
      // duplicate in the file has to be caught before the call.
      const bool known = std::any_of(clip->m_Curves.begin(), clip->m_Curves.end(), [&](auto& b) {
        return b.path == path && b.propertyName == property;
      });
      if (known) {
        return Fail(fmt::format("curve {}: {} of \"{}\" has a curve already", i, property, path));
      }
      if (Status set = clip->SetCurve(std::move(path), property, std::move(*keys)); !set) {
        return Fail(fmt::format("curve {}: {}", i, set.error()));
      }
    }
  }
  return clip;
}

void AnimationClip::AddEvent(AnimationEvent event) {
  if (!std::isfinite(event.time)) {
    return;
  }
  // Finds the first event later than the new one: with events at 0.2 and 0.5, another at 0.5 goes
  // to index 2, after its equal.
  auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  m_Events.insert(at, std::move(event));
  ++m_EventsVersion;
}

Status AnimationClip::SetCurve(std::string path, std::string_view property, AnimationCurve curve) {
  std::optional<AnimatedProperty> parsed = ParseAnimatedProperty(property);
  if (!parsed) {
    return Fail(fmt::format("\"{}\" is no animatable property", property));
  }
  // Raised once the name is accepted, even when a curve without keys then finds nothing to remove;
  // a refused name leaves the counter alone.
  ++m_CurvesVersion;
  auto same = std::find_if(m_Curves.begin(), m_Curves.end(), [&](const AnimationCurveBinding& b) {
    return b.path == path && b.property == *parsed;
  });
  if (curve.length() == 0) {
    if (same != m_Curves.end()) {
      m_Curves.erase(same);
    }
    return Ok();
  }
  // The binding keeps its place in the list; only its curve changes.
  if (same != m_Curves.end()) {
    same->curve = std::move(curve);
    return Ok();
  }
  m_Curves.push_back(
      {std::move(path), std::string(property), std::move(*parsed), std::move(curve)});
  return Ok();
}

void AnimationClip::ClearCurves() {
  m_Curves.clear();
  ++m_CurvesVersion;
}

// Drops both lists but keeps the length and loop flag; raising both counters marks positions in
// the old lists as stale.
void AnimationClip::ReleaseData() {
  m_Events.clear();
  m_Curves.clear();
  ++m_EventsVersion;
  ++m_CurvesVersion;
}

}  // namespace engine
