/*
 * Turns a point list into a path measured by length and answers queries on it. The constructor and
 * both setters end in Rebuild, which filters the stored points and makes the path anew, so points,
 * closing and length stay in step. The queries only read that path by a fraction of its length.
 */
#include "engine/animation/spline.h"

#include <algorithm>
#include <cmath>

namespace engine {

Spline::Spline(std::vector<Vector3> points, bool closed, int resolution)
    : m_Points(std::move(points)), m_Closed(closed), m_Resolution(std::max(1, resolution)) {
  Rebuild();
}

void Spline::SetPoints(std::vector<Vector3> points) {
  m_Points = std::move(points);
  Rebuild();
}

void Spline::setClosed(bool closed) {
  m_Closed = closed;
  Rebuild();
}

void Spline::Rebuild() {
  // A point that is not finite would make the whole length meaningless.
  std::erase_if(m_Points, [](const Vector3& p) {
    return !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z);
  });
  m_Path.Clear();
  if (m_Points.empty()) {
    return;
  }
  std::vector<Vector3> rest(m_Points.begin() + 1, m_Points.end());
  // Closing needs three points: A, B, C give the rest B, C, A, while two points stay an open line.
  if (m_Closed && m_Points.size() > 2) {
    rest.push_back(m_Points.front());
  }
  m_Path.Set(rest, PathType::CatmullRom, m_Resolution);
  m_Path.Build(m_Points.front());
}

Vector3 Spline::GetPoint(float t) const {
  return m_Path.At(t);
}

Vector3 Spline::GetPointAtDistance(float distance) const {
  const float len = length();
  return m_Path.At(len > 0.0f ? distance / len : 0.0f);
}

Vector3 Spline::GetDirection(float t) const {
  const float len = length();
  if (len <= 0.0f) {
    return Vector3();
  }
  // A short chord around t, kept inside the curve at its ends.
  const float h = std::min(0.5f, 0.01f / std::max(len, 1e-3f) + 1e-3f);
  // With length 10, h is 0.002, so t = 0 uses the one-sided chord from 0 to 0.002.
  const float a = std::clamp(t - h, 0.0f, 1.0f);
  const float b = std::clamp(t + h, 0.0f, 1.0f);
  const Vector3 d = m_Path.At(b) - m_Path.At(a);
  const float m = d.Magnitude();
  return m > 0.0f ? d / m : Vector3();
}

}  // namespace engine
