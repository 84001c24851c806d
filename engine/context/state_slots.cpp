/*
 * Hands out slot indexes per state type, makes states under a lock and tears them down in reverse
 * order. An index holds for the whole process and every store, while the objects and the m_Made
 * list belong to one store. TearDown goes through that list twice, first for shutdown calls and
 * then to free.
 */
#include "engine/context/state_slots.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace engine {

std::size_t StateSlots::AssignIndex(std::atomic<std::size_t>& index) {
  static std::mutex mutex;
  static std::size_t next = 0;
  std::lock_guard lock(mutex);
  if (const std::size_t given = index.load(std::memory_order_acquire); given != kNoSlot) {
    return given;  // another thread gave it meanwhile
  }
  if (next >= kMaxSlots) {
    std::fputs("StateSlots: more state types than kMaxSlots\n", stderr);
    std::abort();
  }
  index.store(next, std::memory_order_release);
  return next++;
}

void* StateSlots::Make(std::size_t index, NewFn make, StateFn shutdown, StateFn destroy) {
  std::lock_guard lock(m_MakeMutex);
  if (void* state = m_States[index].load(std::memory_order_acquire)) {
    return state;  // another thread made it meanwhile
  }
  void* state = make();
  // Recorded only after make() returns: if A's constructor gets B, the list reads B, A, and A is
  // torn down first.
  m_Made[m_MadeCount++] = Entry{index, shutdown, destroy};
  // Published last, so the lock-free load in Get finds only a finished object.
  m_States[index].store(state, std::memory_order_release);
  return state;
}

void StateSlots::TearDown() {
  m_TearingDown = true;
  std::size_t shutDown = m_MadeCount;
  for (std::size_t i = shutDown; i-- > 0;) {
    const Entry& e = m_Made[i];
    e.shutdown(m_States[e.index].load());
  }
  // Teardown may have made new states; shut those down before anything is freed.
  while (shutDown < m_MadeCount) {
    // If three states made two more, this pass shuts down entries 4 and 3.
    const std::size_t end = m_MadeCount;
    for (std::size_t i = end; i-- > shutDown;) {
      const Entry& e = m_Made[i];
      e.shutdown(m_States[e.index].load());
    }
    shutDown = end;
  }
  while (m_MadeCount > 0) {
    // Copied, because a state made by the destructor reuses this place in m_Made; the loop then
    // frees that one too.
    const Entry e = m_Made[--m_MadeCount];
    void* state = m_States[e.index].load();
    e.destroy(state);
    m_States[e.index].store(nullptr);
  }
}

StateSlots::~StateSlots() {
  // Does nothing after an earlier TearDown, as m_MadeCount is then 0.
  TearDown();
}

namespace {
std::vector<void (*)()>& HotCaches() {
  static auto* caches = new std::vector<void (*)()>();  // never freed: read until the end
  return *caches;
}
}  // namespace

void RegisterHotStateCache(void (*drop)()) {
  HotCaches().push_back(drop);
}

void DropHotStateCaches() {
  for (void (*drop)() : HotCaches()) {
    drop();
  }
}

}  // namespace engine
