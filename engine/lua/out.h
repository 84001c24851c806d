// Out<T>: marks a parameter of a bound C++ function as a result. Scripts do not pass it; the
// value the function leaves in it comes back as an extra result after the return value:
//   bool TryGetIntersectPoint(Vector3 a, Vector3 b, Vector3 c, Vector3 d, Out<Vector3> point);
//   local ok, point = CUtility.TryGetIntersectPoint(a, b, c, d)
#pragma once

#include <utility>

namespace engine {

template <class T>
class Out {
 public:
  explicit Out(T& target) : m_Target(&target) {}
  Out(const Out&) = default;
  Out& operator=(const Out&) = delete;

  Out& operator=(const T& value) {
    *m_Target = value;
    return *this;
  }
  Out& operator=(T&& value) {
    *m_Target = std::move(value);
    return *this;
  }
  T& operator*() const { return *m_Target; }
  T* operator->() const { return m_Target; }
  T& get() const { return *m_Target; }

 private:
  T* m_Target;
};

}  // namespace engine
