// Spline: a smooth curve through a list of points (Catmull-Rom, the curve the tween engine's
// paths use), measured by its length so that it can be followed at constant speed. A closed
// spline runs on from the last point back to the first. Plain data, shared.
#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/tween/tween_path.h"

namespace engine {

class Spline {
 public:
  Spline() = default;
  // `resolution` samples per segment (at least 1) measure the length.
  // Points that are not finite are left out.
  explicit Spline(std::vector<Vector3> points, bool closed = false, int resolution = 10);

  const std::vector<Vector3>& points() const { return m_Points; }
  void SetPoints(std::vector<Vector3> points);
  bool closed() const { return m_Closed; }
  void setClosed(bool closed);
  float length() const { return m_Path.length(); }

  // The point `t` of the way along the length (0 the first point, 1 the end); clamped.
  Vector3 GetPoint(float t) const;
  // The point `distance` along the curve from its start; clamped to 0..length.
  Vector3 GetPointAtDistance(float distance) const;
  // The direction of travel (unit length) at `t` of the way; zero for a spline of no length.
  Vector3 GetDirection(float t) const;

 private:
  void Rebuild();

  std::vector<Vector3> m_Points;
  bool m_Closed = false;
  int m_Resolution = 10;
  TweenPath m_Path;
};

}  // namespace engine
