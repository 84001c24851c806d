/*
 * Registers the UI's component types in one call. Types that extend another component name that
 * base, and a UI base is registered ahead of the types that name it; keep that order when adding
 * one.
 */
#include "engine/ui/ui_registration.h"

#include "engine/base/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/text_mesh.h"
#include "engine/ui/ui_rect.h"

namespace engine {

void RegisterUiComponents() {
  // Transform is the only base named in this function that is not registered in it.
  MORNA_REGISTER_COMPONENT_BASE(UIRect, Transform);
  MORNA_REGISTER_COMPONENT(Canvas);
  MORNA_REGISTER_COMPONENT(CanvasScaler);
  MORNA_REGISTER_COMPONENT(CanvasGroup);
  MORNA_REGISTER_COMPONENT(Graphic);
  MORNA_REGISTER_COMPONENT_BASE(Image, Graphic);
  MORNA_REGISTER_COMPONENT_BASE(Text, Graphic);
  MORNA_REGISTER_COMPONENT_BASE(RawImage, Graphic);
  MORNA_REGISTER_COMPONENT(RectMask2D);
  MORNA_REGISTER_COMPONENT_BASE(Mask, RectMask2D);
  MORNA_REGISTER_COMPONENT(Selectable);
  MORNA_REGISTER_COMPONENT_BASE(Button, Selectable);
  MORNA_REGISTER_COMPONENT_BASE(Slider, Selectable);
  MORNA_REGISTER_COMPONENT(ScrollRect);
  MORNA_REGISTER_COMPONENT(LayoutElement);
  MORNA_REGISTER_COMPONENT(LayoutGroup);
  // The layout groups form a chain: the horizontal and vertical groups name this shared type as
  // their base, and it names LayoutGroup.
  MORNA_REGISTER_COMPONENT_BASE(HorizontalOrVerticalLayoutGroup, LayoutGroup);
  MORNA_REGISTER_COMPONENT_BASE(HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup);
  MORNA_REGISTER_COMPONENT_BASE(VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup);
  MORNA_REGISTER_COMPONENT(EventSystem);
  // Takes the form without a base, unlike Text: TextMesh derives straight from Component and is no
  // Graphic.
  MORNA_REGISTER_COMPONENT(TextMesh);
}

}  // namespace engine
