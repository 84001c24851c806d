#include "engine/context/state_slots.h"

#include <cstdio>
#include <cstdlib>

namespace engine {

std::size_t StateSlots::NextIndex() {
  static std::atomic<std::size_t> next{0};
  const std::size_t index = next.fetch_add(1);
  if (index >= kMaxSlots) {
    std::fputs("StateSlots: more state types than kMaxSlots\n", stderr);
    std::abort();
  }
  return index;
}

void* StateSlots::Make(std::size_t index, NewFn make, StateFn shutdown, StateFn destroy) {
  std::lock_guard lock(m_MakeMutex);
  if (void* state = m_States[index].load(std::memory_order_acquire)) {
    return state;  // another thread made it meanwhile
  }
  void* state = make();
  m_Made[m_MadeCount++] = Entry{index, shutdown, destroy};
  m_States[index].store(state, std::memory_order_release);
  return state;
}

void StateSlots::TearDown() {
  std::size_t shutDown = m_MadeCount;
  for (std::size_t i = shutDown; i-- > 0;) {
    const Entry& e = m_Made[i];
    e.shutdown(m_States[e.index].load());
  }
  // Teardown may have made new states; shut those down before anything is freed.
  while (shutDown < m_MadeCount) {
    const std::size_t end = m_MadeCount;
    for (std::size_t i = end; i-- > shutDown;) {
      const Entry& e = m_Made[i];
      e.shutdown(m_States[e.index].load());
    }
    shutDown = end;
  }
  while (m_MadeCount > 0) {
    const Entry e = m_Made[--m_MadeCount];
    void* state = m_States[e.index].load();
    e.destroy(state);
    m_States[e.index].store(nullptr);
  }
}

StateSlots::~StateSlots() {
  TearDown();
}

}  // namespace engine
