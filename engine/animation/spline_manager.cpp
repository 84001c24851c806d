/*
 * Keeps named splines and enabled controllers in two lists held in the current context's state.
 * Names are found by linear search, and an entry keeps its place when its spline is replaced.
 * Controllers come and go through Enroll and Withdraw, called from their OnEnable and OnDisable,
 * and are held as Ref handles tested with alive() before use.
 */
#include "engine/animation/spline_manager.h"

#include <algorithm>
#include <utility>

#include "engine/animation/spline_controller.h"
#include "engine/base/ref.h"
#include "engine/context/context.h"

namespace engine {
namespace {

struct SplineState {
  std::vector<std::pair<std::string, std::shared_ptr<Spline>>> splines;
  std::vector<Ref<SplineController>> controllers;
};

SplineState& State() {
  return CurrentState<SplineState>();
}

}  // namespace

void SplineManager::Register(std::string name, std::shared_ptr<Spline> spline) {
  auto& splines = State().splines;
  auto it = std::find_if(splines.begin(), splines.end(), [&](auto& e) { return e.first == name; });
  if (!spline) {
    if (it != splines.end()) {
      splines.erase(it);
    }
    return;
  }
  if (it != splines.end()) {
    // A controller that already holds the old spline keeps it; only later lookups get the new one.
    it->second = std::move(spline);
  } else {
    splines.emplace_back(std::move(name), std::move(spline));
  }
}

std::shared_ptr<Spline> SplineManager::Find(std::string_view name) {
  for (const auto& [n, s] : State().splines) {
    if (n == name) {
      return s;
    }
  }
  return nullptr;
}

bool SplineManager::Remove(std::string_view name) {
  auto& splines = State().splines;
  auto it = std::find_if(splines.begin(), splines.end(), [&](auto& e) { return e.first == name; });
  if (it == splines.end()) {
    return false;
  }
  splines.erase(it);
  return true;
}

std::vector<std::string> SplineManager::names() {
  std::vector<std::string> out;
  for (const auto& [n, s] : State().splines) {
    out.push_back(n);
  }
  return out;
}

// The raw pointers are for use at once; a stored one could outlive its controller.
std::vector<SplineController*> SplineManager::controllers() {
  std::vector<SplineController*> out;
  for (const Ref<SplineController>& c : State().controllers) {
    if (c.alive()) {
      out.push_back(c.get());
    }
  }
  return out;
}

void SplineManager::PauseAll() {
  for (SplineController* c : controllers()) {
    c->Pause();
  }
}

// Starts every enabled controller, including those paused one by one or never started.
void SplineManager::PlayAll() {
  for (SplineController* c : controllers()) {
    c->Play();
  }
}

// Does not look for duplicates, so a controller must be withdrawn before it is enrolled again.
void SplineManager::Enroll(SplineController& controller) {
  auto& list = State().controllers;
  std::erase_if(list, [](const Ref<SplineController>& c) { return !c.alive(); });
  list.emplace_back(controller);
}

void SplineManager::Withdraw(SplineController& controller) {
  auto& list = State().controllers;
  std::erase_if(
      list, [&](const Ref<SplineController>& c) { return !c.alive() || c.get() == &controller; });
}

}  // namespace engine
