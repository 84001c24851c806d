/*
 * Replaces the program's global operator new and delete with counted malloc and free; callers
 * subtract two readings of the running total.
 */
#include "bench/lua/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace {
std::size_t g_Allocations = 0;
}  // namespace

std::size_t AllocationCount() {
  return g_Allocations;
}

// The replacements pair malloc with free; GCC cannot see that through the operators.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  ++g_Allocations;
  // malloc(0) may return null, which would wrongly throw here, so a zero size asks for one byte.
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
