// SplineManager: the splines of a run by name, so that scene files and scripts can share them,
// and every spline controller that is enabled, so that all of them can be paused and resumed
// at once. One per engine context.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/spline.h"

namespace engine {

class SplineController;

class SplineManager {
 public:
  // Registers (or replaces) the spline under `name`; a nullptr spline removes it.
  static void Register(std::string name, std::shared_ptr<Spline> spline);
  static std::shared_ptr<Spline> Find(std::string_view name);
  static bool Remove(std::string_view name);
  static std::vector<std::string> names();

  // The controllers that are enabled now, in the order they were enabled.
  static std::vector<SplineController*> controllers();
  static void PauseAll();
  static void PlayAll();

 private:
  friend class SplineController;
  static void Enroll(SplineController& controller);
  static void Withdraw(SplineController& controller);
};

}  // namespace engine
