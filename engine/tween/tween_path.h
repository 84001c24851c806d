// TweenPath: the curve a path tween moves along, from the position the object had when the
// tween started through the given points. Linear joins them by straight lines; CatmullRom by a
// curve through every point (ends mirrored), sampled `resolution` times per segment. The curve
// is followed at constant speed: At(t) is the point t of the way along its length.
#pragma once

#include <vector>

#include "engine/math/vector3.h"
#include "engine/tween/tween_types.h"

namespace engine {

class TweenPath {
 public:
  void Set(const std::vector<Vector3>& points, PathType type, int resolution);
  // Builds the samples from `start` (the first node) and the points. Keeps its buffers.
  void Build(Vector3 start);
  Vector3 At(float t) const;
  float length() const { return m_Length; }
  const std::vector<Vector3>& points() const { return m_Points; }
  void Clear();

 private:
  void AddSample(Vector3 p);

  std::vector<Vector3> m_Points;
  PathType m_Type = PathType::Linear;
  int m_Resolution = 10;
  std::vector<Vector3> m_Nodes;
  std::vector<Vector3> m_Samples;
  std::vector<float> m_Distances;  // along the curve, at each sample
  float m_Length = 0.0f;
};

}  // namespace engine
