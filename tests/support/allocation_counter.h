// Counts C++ heap allocations (global operator new) in the executable that links it (library
// allocation_counter: a test or a benchmark), so it can prove that a stretch of code allocates
// nothing. Lua's own allocations go through its
// allocator (realloc), not operator new, and are not counted.
#pragma once

#include <cstddef>

namespace morna_test {

// Allocations so far, on every thread.
std::size_t AllocationCount();

}  // namespace morna_test
