/*
 * Turns a source's distance and direction into left and right gains. RolloffGain yields the
 * distance gain, asking the curve in custom mode, and PanTowards the pan; SourceGains takes both
 * as plain numbers and weighs them by the blend. No state is kept between calls.
 */
#include "engine/audio/spatial.h"

#include <algorithm>
#include <cmath>

namespace engine {

float RolloffCurve::Evaluate(float x) const {
  if (keys.empty()) {
    return 1.0f;
  }
  if (x <= keys.front().first) {
    return keys.front().second;
  }
  // Keys must ascend in distance, as the first one at or past x ends the segment. On the default
  // curve, x = 0.2 gives 0.5 - 0.3 * 0.5 = 0.35.
  for (std::size_t i = 1; i < keys.size(); ++i) {
    const auto& [x1, y1] = keys[i];
    if (x <= x1) {
      const auto& [x0, y0] = keys[i - 1];
      const float span = x1 - x0;
      return span <= 0 ? y1 : y0 + (y1 - y0) * (x - x0) / span;
    }
  }
  return keys.back().second;
}

RolloffCurve RolloffCurve::Default() {
  return RolloffCurve{{{0.0f, 1.0f}, {0.1f, 0.5f}, {0.3f, 0.2f}, {0.6f, 0.06f}, {1.0f, 0.0f}}};
}

float RolloffGain(RolloffMode mode, const RolloffCurve& curve, float distance, float minDistance,
                  float maxDistance) {
  minDistance = std::max(minDistance, 0.0f);
  // std::clamp is undefined when its bounds are reversed.
  maxDistance = std::max(maxDistance, minDistance);
  const float d = std::clamp(distance, minDistance, maxDistance);
  if (distance <= minDistance) {
    return mode == RolloffMode::Custom ? curve.Evaluate(0.0f) : 1.0f;
  }
  const float span = maxDistance - minDistance;
  switch (mode) {
    case RolloffMode::Logarithmic:
      return minDistance > 0 ? minDistance / d : 0.0f;
    case RolloffMode::Linear:
      return span > 0 ? 1.0f - (d - minDistance) / span : 0.0f;
    case RolloffMode::Custom:
      return curve.Evaluate(span > 0 ? (d - minDistance) / span : 1.0f);
  }
  return 1.0f;
}

StereoGains SourceGains(float volume, float spatialBlend, float distanceGain, float pan) {
  const float blend = std::clamp(spatialBlend, 0.0f, 1.0f);
  const float gain = std::max(volume, 0.0f) * ((1.0f - blend) + blend * distanceGain);
  // The blend scales the pan too: volume 1, blend 0.5, distance gain 0.4 and pan 1 give left 0.35,
  // right 0.7.
  const float p = std::clamp(pan, -1.0f, 1.0f) * blend;
  return {gain * std::min(1.0f, 1.0f - p), gain * std::min(1.0f, 1.0f + p)};
}

float PanTowards(Vector3 listener, Quaternion rotation, Vector3 source) {
  const Vector3 d{source.x - listener.x, source.y - listener.y, source.z - listener.z};
  const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length < 1e-6f) {
    return 0.0f;
  }
  const Vector3 right = rotation * Vector3{1, 0, 0};
  return std::clamp((d.x * right.x + d.y * right.y + d.z * right.z) / length, -1.0f, 1.0f);
}

}  // namespace engine
