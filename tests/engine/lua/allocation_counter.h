// Counts C++ heap allocations (global operator new) in this test executable, so a test can
// prove that a stretch of code allocates nothing. Lua's own allocations go through its
// allocator (realloc), not operator new, and are not counted.
#pragma once

#include <cstddef>

namespace engine::testing {

// Allocations so far, on every thread.
std::size_t AllocationCount();

}  // namespace engine::testing
