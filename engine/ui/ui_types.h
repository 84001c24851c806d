// Small value types shared by the UI components.
#pragma once

#include "engine/base/reflector.h"

namespace engine {

// Where content sits inside a box: three rows (upper, middle, lower) of three columns.
enum class TextAnchor {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

// 0 = left, 0.5 = centre, 1 = right.
inline float HorizontalAlignment(TextAnchor a) {
  return static_cast<int>(a) % 3 * 0.5f;
}
// 0 = top, 0.5 = middle, 1 = bottom (measured downwards, as layouts fill).
inline float VerticalAlignmentFromTop(TextAnchor a) {
  return static_cast<int>(a) / 3 * 0.5f;
}

// Distances inward from the four edges of a rectangle.
struct RectOffset {
  int left = 0;
  int right = 0;
  int top = 0;
  int bottom = 0;
  int horizontal() const { return left + right; }
  int vertical() const { return top + bottom; }
  void Reflect(Reflector& r) {
    r.Field("left", left);
    r.Field("right", right);
    r.Field("top", top);
    r.Field("bottom", bottom);
  }
  friend bool operator==(const RectOffset&, const RectOffset&) = default;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::TextAnchor, {engine::TextAnchor::UpperLeft, "UpperLeft"},
                 {engine::TextAnchor::UpperCenter, "UpperCenter"},
                 {engine::TextAnchor::UpperRight, "UpperRight"},
                 {engine::TextAnchor::MiddleLeft, "MiddleLeft"},
                 {engine::TextAnchor::MiddleCenter, "MiddleCenter"},
                 {engine::TextAnchor::MiddleRight, "MiddleRight"},
                 {engine::TextAnchor::LowerLeft, "LowerLeft"},
                 {engine::TextAnchor::LowerCenter, "LowerCenter"},
                 {engine::TextAnchor::LowerRight, "LowerRight"});
