/*
 * Builds a controller from JSON text and edits its states from code. Parse checks each entry as it
 * goes and gives out the controller only on success, so a failure never exposes a half-filled one.
 * States sit in a vector in file order and are found by a linear name search. Parse fills just the
 * clip reference; the clip pointer is set later by AssetDecoder::ResolveClips or directly through
 * SetState.
 */
#include "engine/assets/animator_controller.h"

#include <fmt/format.h>

#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/common/text.h"

namespace engine {

AnimatorController::AnimatorController(std::string name) : Asset(kKind, std::move(name)) {}

Result<std::shared_ptr<AnimatorController>> AnimatorController::Parse(std::string name,
                                                                      std::string_view json) {
  using Json = nlohmann::json;
  // Text judged too deep is never parsed. Parsing runs without exceptions, so malformed text also
  // gives a discarded value and both cases end in the same failure.
  const Json root = engine::text::JsonTooDeep(json) ? Json(Json::value_t::discarded)
                                                    : Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return Fail("not a JSON object");
  }
  if (!root.contains("states") || !root["states"].is_array() || root["states"].empty()) {
    return Fail("\"states\" must be a non-empty array");
  }
  auto controller = std::make_shared<AnimatorController>(std::move(name));
  const Json& states = root["states"];
  for (std::size_t i = 0; i < states.size(); ++i) {
    const Json& s = states[i];
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string() ||
        s["name"].get<std::string>().empty()) {
      return Fail(fmt::format("state {} needs a non-empty \"name\"", i));
    }
    AnimatorControllerState state;
    state.name = s["name"].get<std::string>();
    // Only earlier states are in the list yet, so for the names idle, hit, idle the failure points
    // at state 2.
    if (controller->FindState(state.name) != nullptr) {
      return Fail(fmt::format("state {}: the name \"{}\" is taken", i, state.name));
    }
    if (s.contains("speed")) {
      if (!s["speed"].is_number() || !std::isfinite(s["speed"].get<float>())) {
        return Fail(fmt::format("state {}: \"speed\" must be a finite number", i));
      }
      state.speed = s["speed"].get<float>();
    }
    if (s.contains("clip") && !s["clip"].is_null()) {
      const Json& c = s["clip"];
      // The type of "bundle" is checked here because value() below throws when the key holds
      // something other than a string.
      if (!c.is_object() || !c.contains("asset") || !c["asset"].is_string() ||
          (c.contains("bundle") && !c["bundle"].is_string())) {
        return Fail(fmt::format("state {}: \"clip\" must be {{\"bundle\", \"asset\"}}", i));
      }
      state.clipRef.name = c["asset"].get<std::string>();
      state.clipRef.bundle = c.value("bundle", std::string());
      state.clipRef.kind = "animation";
    }
    controller->m_States.push_back(std::move(state));
  }
  if (root.contains("defaultState")) {
    if (!root["defaultState"].is_string() ||
        controller->FindState(root["defaultState"].get<std::string>()) == nullptr) {
      return Fail("\"defaultState\" must name one of the states");
    }
    controller->m_DefaultState = root["defaultState"].get<std::string>();
  } else {
    // front() relies on the check above that "states" is not empty.
    controller->m_DefaultState = controller->m_States.front().name;
  }
  return controller;
}

// The pointer leads into the vector: a SetState call that adds a state can move the elements and
// leave it dangling.
const AnimatorControllerState* AnimatorController::FindState(std::string_view name) const {
  for (const AnimatorControllerState& s : m_States) {
    if (s.name == name) {
      return &s;
    }
  }
  return nullptr;
}

void AnimatorController::SetState(std::string name, std::shared_ptr<AnimationClip> clip,
                                  float speed) {
  for (AnimatorControllerState& s : m_States) {
    if (s.name == name) {
      s.clip = std::move(clip);
      // Clearing the reference matters: ResolveClips skips states with an empty one, so it cannot
      // overwrite the clip given here.
      s.clipRef = {};
      s.speed = speed;
      return;
    }
  }
  // Must come before the push_back, which moves the name away.
  if (m_DefaultState.empty()) {
    m_DefaultState = name;
  }
  m_States.push_back({std::move(name), std::move(clip), {}, speed});
}

std::vector<std::string> AnimatorController::stateNames() const {
  std::vector<std::string> names;
  names.reserve(m_States.size());
  for (const AnimatorControllerState& s : m_States) {
    names.push_back(s.name);
  }
  return names;
}

void AnimatorController::ReleaseData() {
  for (AnimatorControllerState& s : m_States) {
    s.clip.reset();
  }
}

}  // namespace engine
