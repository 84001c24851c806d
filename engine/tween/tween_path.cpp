/*
 * Flattens a path into sample points with their running distance from the start, so that progress
 * maps to distance travelled and speed stays even over long and short spans. Set stores the
 * points, Build makes the samples once the start is known, and At reads them; a new Set has no
 * effect on At until the next Build.
 */
#include "engine/tween/tween_path.h"

#include <algorithm>

namespace engine {
namespace {

// Gives p1 at t = 0 and p2 at t = 1; p0 and p3 only bend the curve between them.
Vector3 CatmullRom(Vector3 p0, Vector3 p1, Vector3 p2, Vector3 p3, float t) {
  const float t2 = t * t;
  const float t3 = t2 * t;
  return ((p1 * 2.0f) + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
          (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
         0.5f;
}

}  // namespace

void TweenPath::Set(const std::vector<Vector3>& points, PathType type, int resolution) {
  m_Points.assign(points.begin(), points.end());
  m_Type = type;
  // At least one step per span, or a curved span would add no samples at all.
  m_Resolution = std::max(1, resolution);
}

void TweenPath::Clear() {
  m_Points.clear();
  m_Nodes.clear();
  m_Samples.clear();
  m_Distances.clear();
  m_Length = 0.0f;
}

void TweenPath::AddSample(Vector3 p) {
  const float d =
      m_Samples.empty() ? 0.0f : m_Distances.back() + Vector3::Distance(m_Samples.back(), p);
  m_Samples.push_back(p);
  m_Distances.push_back(d);
}

void TweenPath::Build(Vector3 start) {
  m_Nodes.clear();
  m_Nodes.push_back(start);
  m_Nodes.insert(m_Nodes.end(), m_Points.begin(), m_Points.end());
  m_Samples.clear();
  m_Distances.clear();
  const std::size_t n = m_Nodes.size();
  AddSample(m_Nodes[0]);
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (m_Type == PathType::Linear) {
      AddSample(m_Nodes[i + 1]);
      continue;
    }
    const Vector3 p1 = m_Nodes[i];
    const Vector3 p2 = m_Nodes[i + 1];
    // The ends lack an outer neighbour, so one is mirrored: nodes 0 and 4 give -4 before the
    // start.
    const Vector3 p0 = i > 0 ? m_Nodes[i - 1] : p1 * 2.0f - p2;
    const Vector3 p3 = i + 2 < n ? m_Nodes[i + 2] : p2 * 2.0f - p1;
    for (int j = 1; j <= m_Resolution; ++j) {
      AddSample(j == m_Resolution
                    ? p2
                    : CatmullRom(p0, p1, p2, p3, static_cast<float>(j) / m_Resolution));
    }
  }
  m_Length = m_Distances.back();
}

Vector3 TweenPath::At(float t) const {
  if (m_Samples.empty()) {
    return Vector3();
  }
  if (m_Samples.size() == 1 || m_Length <= 0.0f) {
    return t <= 0.0f ? m_Samples.front() : m_Samples.back();
  }
  const float d = std::clamp(t, 0.0f, 1.0f) * m_Length;
  // The first distance is 0 and d is not below it, so the match is never the first entry and i - 1
  // is valid. With distances 0, 3, 7 and t = 0.5, d is 3.5, i is 2 and f is 0.125.
  auto it = std::upper_bound(m_Distances.begin(), m_Distances.end(), d);
  if (it == m_Distances.end()) {
    return m_Samples.back();
  }
  const std::size_t i = static_cast<std::size_t>(it - m_Distances.begin());
  const float d0 = m_Distances[i - 1];
  const float span = m_Distances[i] - d0;
  const float f = span > 0.0f ? (d - d0) / span : 0.0f;
  return Vector3::LerpUnclamped(m_Samples[i - 1], m_Samples[i], f);
}

}  // namespace engine
