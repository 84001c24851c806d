#include "host/ui/list_registration.h"

#include "engine/base/component_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "host/ui/scroll_view_nevigation.h"
#include "host/ui/ui_collider.h"
#include "host/ui/ui_list.h"
#include "host/ui/ui_text.h"

namespace host {

void RegisterUiListComponents() {
  MORNA_REGISTER_COMPONENT(CUIList);
  MORNA_REGISTER_COMPONENT_BASE(CUIText, engine::Text);
  MORNA_REGISTER_COMPONENT_BASE(CUICollider, engine::Graphic);
  MORNA_REGISTER_COMPONENT(ScrollViewNevigation);
}

}  // namespace host
