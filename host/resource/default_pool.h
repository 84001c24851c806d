// CDefaultPool<T>: the one process-wide pool of a plain poolable type T (actions, event
// listeners, sound records), created on first use through the singleton holder. Objects live in
// std::shared_ptr, so one the pool drops stays valid for anyone who still holds it.
#pragma once

#include <algorithm>
#include <memory>
#include <type_traits>

#include "engine/log/log.h"
#include "host/core/singleton.h"
#include "host/resource/pool.h"

namespace host {

// Makes objects with T's default constructor.
template <class T>
class CDefaultFactory : public IObjectFactory<std::shared_ptr<T>> {
 public:
  std::shared_ptr<T> Create() override { return std::make_shared<T>(); }
  void Clear() override {}
};

template <class T>
class CDefaultPool : public CPool<std::shared_ptr<T>>, public ISingleton {
  static_assert(std::is_base_of_v<IPoolable, T>, "pooled types implement IPoolable");
  static_assert(std::is_default_constructible_v<T>, "pooled types have a default constructor");
  using Base = CPool<std::shared_ptr<T>>;

 public:
  CDefaultPool() : Base(std::make_unique<CDefaultFactory<T>>()) {}

  static std::shared_ptr<CDefaultPool> Instance() {
    return CSingletonProperty<CDefaultPool>::Instance();
  }
  void OnSingletonInit() override {}

  // Stores the maximum (without trimming the cache) and fills the cache up to the smaller of
  // maxCount and initCount with new objects.
  void Init(int maxCount, int initCount) {
    this->m_MaxCount = maxCount;
    const int n = std::min(maxCount, initCount);
    if (this->count() < n) {
      for (int i = 0; i < n; ++i) {
        Recycle(this->m_Factory->Create());
      }
    }
  }

  int maxCount() const { return this->m_MaxCount; }
  // Discards cached objects from the top of the stack down to the new maximum, then stores it.
  void setMaxCount(int value) {
    const std::size_t keep = value > 0 ? static_cast<std::size_t>(value) : 0;
    while (this->m_CacheStack.size() > keep) {
      this->m_CacheStack.pop_back();
    }
    this->m_MaxCount = value;
  }

  std::shared_ptr<T> Allocate() override {
    std::shared_ptr<T> obj = Base::Allocate();
    obj->setIsRecycle(false);
    return obj;
  }

  // Cleans the object (OnRecycle) and caches it while there is room; an empty or already
  // cached object is refused with an error line. False when it was not cached.
  bool Recycle(std::shared_ptr<T> obj) override {
    if (!obj || obj->isRecycle()) {
      engine::log::Error("recycle obj is null or repeat recycle");
      return false;
    }
    obj->OnRecycle();
    if (this->m_MaxCount <= 0 || this->count() < this->m_MaxCount) {
      obj->setIsRecycle(true);
      this->m_CacheStack.push_back(std::move(obj));
      return true;
    }
    return false;  // full: cleaned and left to its holders
  }

  void Clear() override {
    this->m_Factory->Clear();
    this->m_CacheStack.clear();
  }
};

}  // namespace host
