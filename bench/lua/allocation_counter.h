// Counts C++ heap allocations: this benchmark binary replaces the global operator new.
#pragma once

#include <cstddef>

std::size_t AllocationCount();
