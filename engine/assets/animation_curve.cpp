#include "engine/assets/animation_curve.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
  m_Keys.reserve(keys.size());
  for (const Keyframe& k : keys) {
    AddKey(k);
  }
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  if (t1 == t0) {
    return AnimationCurve({Keyframe(t0, v1)});
  }
  const float slope = (v1 - v0) / (t1 - t0);
  return AnimationCurve({Keyframe(t0, v0, 0.0f, slope), Keyframe(t1, v1, slope, 0.0f)});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
  return AnimationCurve({Keyframe(t0, value), Keyframe(t1, value)});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  if (t1 == t0) {
    return AnimationCurve({Keyframe(t0, v1)});
  }
  return AnimationCurve({Keyframe(t0, v0), Keyframe(t1, v1)});
}

float AnimationCurve::Evaluate(float time) const {
  std::size_t segment = 0;
  return EvaluateFrom(time, segment);
}

float AnimationCurve::EvaluateFrom(float time, std::size_t& segment) const {
  if (m_Keys.empty()) {
    return 0.0f;
  }
  // NaN falls to the first key rather than into the segment search.
  if (!(time > m_Keys.front().time)) {
    return m_Keys.front().value;
  }
  if (time >= m_Keys.back().time) {
    return m_Keys.back().value;
  }
  // The segment [k0, k1) holding `time`: the hinted one when it still does (a player asks for
  // times close to the last one), else found by search.
  if (segment + 1 >= m_Keys.size() || !(m_Keys[segment].time <= time) ||
      !(time < m_Keys[segment + 1].time)) {
    auto right = std::upper_bound(m_Keys.begin(), m_Keys.end(), time,
                                  [](float t, const Keyframe& k) { return t < k.time; });
    segment = static_cast<std::size_t>(right - m_Keys.begin()) - 1;
  }
  const Keyframe& k0 = m_Keys[segment];
  const Keyframe& k1 = m_Keys[segment + 1];
  if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) {
    return k0.value;
  }
  // In double: finite keys with huge values or tangents may overflow a float on the way, and
  // the result is held to the float range, so the curve never answers NaN.
  const double dt = static_cast<double>(k1.time) - k0.time;
  const double s = (time - static_cast<double>(k0.time)) / dt;
  const double s2 = s * s;
  const double s3 = s2 * s;
  const double h00 = 2.0 * s3 - 3.0 * s2 + 1.0;
  const double h10 = s3 - 2.0 * s2 + s;
  const double h01 = -2.0 * s3 + 3.0 * s2;
  const double h11 = s3 - s2;
  const double v =
      h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
  constexpr double kMax = std::numeric_limits<float>::max();
  return static_cast<float>(std::clamp(v, -kMax, kMax));
}

int AnimationCurve::AddKey(Keyframe key) {
  // A key at no real time has no place on the curve.
  if (!std::isfinite(key.time)) {
    return -1;
  }
  auto at = std::lower_bound(m_Keys.begin(), m_Keys.end(), key.time,
                             [](const Keyframe& k, float t) { return k.time < t; });
  if (at != m_Keys.end() && at->time == key.time) {
    *at = key;
  } else {
    at = m_Keys.insert(at, key);
  }
  return static_cast<int>(at - m_Keys.begin());
}

bool AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) {
    return false;
  }
  m_Keys.erase(m_Keys.begin() + index);
  return true;
}

}  // namespace engine
