// AnimationCurve: a float that changes over time, given by key frames. Between two keys the
// value follows a cubic Hermite segment through both values, with the left key's out-tangent
// and the right key's in-tangent as slopes (value per second); an infinite tangent on either
// side holds the left value until the right key (a step). Before the first key the curve holds
// the first value, after the last the last one. A curve without keys is 0 everywhere.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace engine {

struct Keyframe {
  Keyframe() = default;
  Keyframe(float t, float v, float in = 0.0f, float out = 0.0f)
      : time(t), value(v), inTangent(in), outTangent(out) {}

  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time, and of keys at the same time the last stays.
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // A straight line from (t0, v0) to (t1, v1).
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // One value for ever.
  static AnimationCurve Constant(float t0, float t1, float value);
  // From (t0, v0) to (t1, v1) with flat ends.
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);

  float Evaluate(float time) const;
  // The same, starting from the segment (index of its left key) a caller kept from its last
  // call, and leaving there the segment of this one: cheaper for times that move a little.
  float EvaluateFrom(float time, std::size_t& segment) const;

  std::span<const Keyframe> keys() const { return m_Keys; }
  int length() const { return static_cast<int>(m_Keys.size()); }
  // Inserts the key at its place in time; a key at the same time as an existing one replaces
  // it. Returns its index, or -1 (nothing added) for a time that is not finite.
  int AddKey(Keyframe key);
  // Removes the key at `index`; false when there is none.
  bool RemoveKey(int index);
  // Time of the last key (0 without keys).
  float endTime() const { return m_Keys.empty() ? 0.0f : m_Keys.back().time; }

 private:
  std::vector<Keyframe> m_Keys;
};

}  // namespace engine
