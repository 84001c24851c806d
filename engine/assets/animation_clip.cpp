#include "engine/assets/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

namespace engine {

AnimationClip::AnimationClip(std::string name, float length)
    : Asset(kKind, std::move(name)), m_Length(length) {}

std::shared_ptr<AnimationClip> AnimationClip::Parse(std::string name, std::string_view json,
                                                    std::string& error) {
  using Json = nlohmann::json;
  const Json root = Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    error = "not a JSON object";
    return nullptr;
  }
  if (!root.contains("length") || !root["length"].is_number() || root["length"].get<float>() < 0) {
    error = "\"length\" must be a number of seconds, zero or more";
    return nullptr;
  }
  auto clip = std::make_shared<AnimationClip>(std::move(name), root["length"].get<float>());
  if (root.contains("events")) {
    const Json& events = root["events"];
    if (!events.is_array()) {
      error = "\"events\" must be an array";
      return nullptr;
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Json& e = events[i];
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
          !e.contains("function") || !e["function"].is_string() ||
          e["function"].get<std::string>().empty()) {
        error = fmt::format("event {} needs a \"time\" and a non-empty \"function\"", i);
        return nullptr;
      }
      const float time = e["time"].get<float>();
      if (time < 0.0f || time > clip->m_Length) {
        error = fmt::format("event {} at {} s lies outside the clip's 0..{} s", i, time,
                            clip->m_Length);
        return nullptr;
      }
      clip->AddEvent({time, e["function"].get<std::string>()});
    }
  }
  return clip;
}

void AnimationClip::AddEvent(AnimationEvent event) {
  auto at = std::upper_bound(m_Events.begin(), m_Events.end(), event.time,
                             [](float t, const AnimationEvent& e) { return t < e.time; });
  m_Events.insert(at, std::move(event));
}

}  // namespace engine
