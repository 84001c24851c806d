// SpscQueue: a fixed-capacity queue between one producing and one consuming thread, without
// locks and without allocating after construction. The main thread hands mixer commands to the
// audio thread through it.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <utility>

namespace engine {

template <class T>
class SpscQueue {
 public:
  // Holds up to capacity - 1 items. The slots are raw storage, made into items only as items
  // are pushed: a large queue that stays mostly empty keeps most of its pages untouched.
  explicit SpscQueue(std::size_t capacity)
      : m_Capacity(capacity < 2 ? 2 : capacity), m_Items(Allocator().allocate(m_Capacity)) {}
  ~SpscQueue() {
    T unused;
    while (Pop(unused)) {
    }
    Allocator().deallocate(m_Items, m_Capacity);
  }
  SpscQueue(const SpscQueue&) = delete;
  SpscQueue& operator=(const SpscQueue&) = delete;

  // Producer: false when the queue is full (nothing is written).
  bool Push(const T& item) {
    const std::size_t tail = m_Tail.load(std::memory_order_relaxed);
    const std::size_t next = (tail + 1) % m_Capacity;
    if (next == m_Head.load(std::memory_order_acquire)) {
      return false;
    }
    std::construct_at(m_Items + tail, item);
    m_Tail.store(next, std::memory_order_release);
    return true;
  }

  // Consumer: false when the queue is empty.
  bool Pop(T& out) {
    const std::size_t head = m_Head.load(std::memory_order_relaxed);
    if (head == m_Tail.load(std::memory_order_acquire)) {
      return false;
    }
    out = std::move(m_Items[head]);
    std::destroy_at(m_Items + head);
    m_Head.store((head + 1) % m_Capacity, std::memory_order_release);
    return true;
  }

 private:
  using Allocator = std::allocator<T>;

  std::size_t m_Capacity;
  T* m_Items;
  std::atomic<std::size_t> m_Head{0};
  std::atomic<std::size_t> m_Tail{0};
};

}  // namespace engine
