// The generic pool: IPoolable (objects that know they are cached and clear themselves when
// handed back), IPool, IObjectFactory, and CPool, the shared base of the plain-object pools and
// the scene-object pools: a stack of cached objects (the most recently recycled is reused
// first), a maximum, and a factory for when the cache is empty.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace host {

class IPoolable {
 public:
  virtual ~IPoolable() = default;
  // True while the object sits in a pool's cache.
  bool isRecycle() const { return m_IsRecycle; }
  void setIsRecycle(bool value) { m_IsRecycle = value; }
  // Clears the object's own state (its references) when it is handed back.
  virtual void OnRecycle() = 0;

 private:
  bool m_IsRecycle = false;
};

template <class T>
class IPool {
 public:
  virtual ~IPool() = default;
  virtual T Allocate() = 0;
  virtual bool Recycle(T obj) = 0;
};

template <class T>
class IObjectFactory {
 public:
  virtual ~IObjectFactory() = default;
  virtual T Create() = 0;
  virtual void Clear() = 0;
};

// T is the handle the pool hands out: std::shared_ptr<X> for plain objects,
// engine::Ref<SceneObject> for scene objects.
template <class T>
class CPool : public IPool<T> {
 public:
  // The number of cached objects. A cached scene object that was destroyed from outside the
  // pool (a scene change, a script's Destroy) is no longer there to hand out and is not counted.
  int count() const {
    if constexpr (requires(const T& t) { t.alive(); }) {
      return static_cast<int>(std::count_if(m_CacheStack.begin(), m_CacheStack.end(),
                                            [](const T& t) { return t.alive(); }));
    } else {
      return static_cast<int>(m_CacheStack.size());
    }
  }

  // The most recently cached object, or a new one from the factory when the cache is empty.
  T Allocate() override {
    if (!m_CacheStack.empty()) {
      T obj = std::move(m_CacheStack.back());
      m_CacheStack.pop_back();
      return obj;
    }
    return m_Factory->Create();
  }

  virtual void Clear() = 0;

 protected:
  explicit CPool(std::unique_ptr<IObjectFactory<T>> factory) : m_Factory(std::move(factory)) {}

  std::unique_ptr<IObjectFactory<T>> m_Factory;
  std::vector<T> m_CacheStack;  // the top is the back
  // The largest number of cached objects; zero or less means no limit.
  std::int32_t m_MaxCount = 5;
};

}  // namespace host
