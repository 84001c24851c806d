#include "host/ui/button_registration.h"

#include "engine/base/component_registry.h"
#include "host/ui/ui_alpha_raycast.h"
#include "host/ui/ui_button.h"

namespace host {

void RegisterUiButtonComponents() {
  MORNA_REGISTER_COMPONENT_BASE(CUIButton, engine::Button);
  MORNA_REGISTER_COMPONENT(CUIAlphaIsAcceptRaycast);
}

}  // namespace host
