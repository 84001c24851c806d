// Plain-object singletons: ISingleton is told when its single instance has been built,
// CSingletonCreator builds one, and CSingletonProperty<T> holds the one T until Dispose.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>

namespace host {

class ISingleton {
 public:
  virtual ~ISingleton() = default;
  virtual void OnSingletonInit() = 0;
};

class CSingletonCreator {
 public:
  template <class T>
  static std::shared_ptr<T> Create() {
    static_assert(std::is_base_of_v<ISingleton, T>, "a singleton implements ISingleton");
    auto instance = std::make_shared<T>();
    instance->OnSingletonInit();
    return instance;
  }
};

// One instance per T, created on first access. The instance is shared: a holder that
// still has it after Dispose keeps a valid object, while the next Instance builds a new one.
template <class T>
class CSingletonProperty {
 public:
  static std::shared_ptr<T> Instance() {
    if (auto existing = m_Instance.load(std::memory_order_acquire)) {
      return existing;
    }
    std::lock_guard lock(m_Lock);  // released on every path, also when creation throws
    auto existing = m_Instance.load(std::memory_order_acquire);
    if (!existing) {
      existing = CSingletonCreator::Create<T>();
      m_Instance.store(existing, std::memory_order_release);
    }
    return existing;
  }

  // Forgets the instance; the object itself is not told.
  static void Dispose() { m_Instance.store(nullptr, std::memory_order_release); }

 private:
  static inline std::atomic<std::shared_ptr<T>> m_Instance;
  static inline std::mutex m_Lock;
};

}  // namespace host
