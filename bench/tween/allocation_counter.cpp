// The global operator new counter of the Lua benchmarks, compiled into this binary too (a
// benchmark binary replaces operator new for itself only).
#include "bench/lua/allocation_counter.cpp"  // NOLINT(bugprone-suspicious-include)
