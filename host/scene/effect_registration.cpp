/*
 * Makes the scene effect components known to the component registry in a single call.
 */
#include "host/scene/effect_registration.h"

#include "engine/base/component_registry.h"
#include "host/scene/animation_event.h"
#include "host/scene/flash_model.h"
#include "host/scene/map_item_effect.h"
#include "host/scene/move_animation.h"
#include "host/scene/reset_render_queue.h"
#include "host/scene/rotate_animation.h"
#include "host/scene/scale_animation.h"

namespace host {

// A further effect component needs both its include above and its own line here; without the line
// it is not registered by this call.
void RegisterSceneEffectComponents() {
  MORNA_REGISTER_COMPONENT(CFlashModel);
  MORNA_REGISTER_COMPONENT(CMapItemEffect);
  MORNA_REGISTER_COMPONENT(CResetRenderQueue);
  MORNA_REGISTER_COMPONENT(CMoveAnimation);
  MORNA_REGISTER_COMPONENT(CRotateAnimation);
  MORNA_REGISTER_COMPONENT(CScaleAnimation);
  MORNA_REGISTER_COMPONENT(AddAnimationEvent);
}

}  // namespace host
