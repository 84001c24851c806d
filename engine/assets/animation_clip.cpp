#include "engine/assets/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/common/text.h"

namespace engine {

AnimationClip::AnimationClip(std::string name, float length)
    : Asset(kKind, std::move(name)), m_Length(length) {}

Result<std::shared_ptr<AnimationClip>> AnimationClip::Parse(std::string name,
                                                            std::string_view json) {
  using Json = nlohmann::json;
  const Json root = engine::text::JsonTooDeep(json) ? Json(Json::value_t::discarded)
                                                    : Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return Fail("not a JSON object");
  }
  if (!root.contains("length") || !root["length"].is_number() || root["length"].get<float>() < 0) {
    return Fail("\"length\" must be a number of seconds, zero or more");
  }
  auto clip = std::make_shared<AnimationClip>(std::move(name), root["length"].get<float>());
  if (root.contains("events")) {
    const Json& events = root["events"];
    if (!events.is_array()) {
      return Fail("\"events\" must be an array");
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      const Json& e = events[i];
      if (!e.is_object() || !e.contains("time") || !e["time"].is_number() ||
          !e.contains("function") || !e["function"].is_string() ||
          e["function"].get<std::string>().empty()) {
        return Fail(fmt::format("event {} needs a \"time\" and a non-empty \"function\"", i));
      }
      const float time = e["time"].get<float>();
      if (time < 0.0f || time > clip->m_Length) {
        return Fail(fmt::format("event {} at {} s lies outside the clip's 0..{} s", i, time,
                                clip->m_Length));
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
