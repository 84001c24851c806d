/*
 * Accepts a pointer position when it lies in the mask's own rectangle; with no UIRect to test
 * against, every position is accepted.
 */
#include "engine/ui/rect_mask.h"

#include "engine/base/reflector.h"
#include "engine/ui/ui_rect.h"

namespace engine {

bool RectMask2D::IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const {
  const UIRect* rect = rectTransform();
  return rect == nullptr || rect->ContainsScreenPoint(screenPoint, eventCamera);
}

void Mask::Reflect(Reflector& r) {
  RectMask2D::Reflect(r);
  r.Field("showMaskGraphic", m_ShowMaskGraphic);
}

}  // namespace engine
