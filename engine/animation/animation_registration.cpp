/*
 * Adds the animation component types to the registry, using the macro that takes each class by
 * name.
 */
#include "engine/animation/animation_registration.h"

#include "engine/animation/animator.h"
#include "engine/animation/spline_controller.h"
#include "engine/base/component_registry.h"

namespace engine {

void RegisterAnimationComponents() {
  MORNA_REGISTER_COMPONENT(Animator);
  MORNA_REGISTER_COMPONENT(SplineController);
}

}  // namespace engine
