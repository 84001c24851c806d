// RectMask2D: clips the UI below it (and itself) to its rectangle: nothing outside is drawn,
// and pointer hits outside it miss everything below. Mask is the same clip for a mask that
// would follow its graphic's shape; here it follows the rectangle, and showMaskGraphic says
// whether the graphic on its own object is drawn at all.
#pragma once

#include "engine/base/component.h"
#include "engine/ui/graphic.h"

namespace engine {

class RectMask2D : public Component, public RaycastFilter {
 public:
  UIRect* rectTransform() const { return detail::As<UIRect>(&transform()); }
  bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const override;
};

class Mask : public RectMask2D {
 public:
  bool showMaskGraphic() const { return m_ShowMaskGraphic; }
  void setShowMaskGraphic(bool v) { m_ShowMaskGraphic = v; }
  void Reflect(Reflector& r) override;

 private:
  bool m_ShowMaskGraphic = true;
};

}  // namespace engine
