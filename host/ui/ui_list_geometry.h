// The sizes and positions the list's formulas use, read fresh from the view, template and
// content rectangles each time a step starts (so a resize takes effect on the next refresh).
// Private to the CUIList sources.
#pragma once

#include "host/ui/ui_list.h"

namespace host {

struct CUIList::Geometry {
  bool valid = false;
  float Wv = 0, Hv = 0;  // the view
  float Wp = 0, Hp = 0;  // the template
  float Wc = 0, Hc = 0;  // the content
  float sx = 0, sy = 0;  // spacing
  float stepX = 0, stepY = 0;
  float cx = 0, cy = 0;  // the content's local position

  // The step along the list's axis, and whether it can divide.
  float step(EDirection d) const { return d == EDirection::Horizontal ? stepX : stepY; }
  bool usableStep(EDirection d) const { return step(d) > 0.0f && step(d) < 1e30f; }
};

namespace ui_list_detail {
// A computed index as a 32-bit value: not-a-number reads 0, huge values are held well inside
// the range so that later sums cannot overflow.
std::int32_t ToIndex(double value);
}  // namespace ui_list_detail

}  // namespace host
