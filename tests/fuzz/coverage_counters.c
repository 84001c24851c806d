// The coverage that libFuzzer sees in the GCC build. GCC's -fsanitize-coverage=trace-pc calls
// __sanitizer_cov_trace_pc at every basic block; this one counts the call site in a table that
// libFuzzer reads as "extra counters" (it clears the section before each input and turns the
// counts into features after it). Call sites that share a slot share a counter, which costs a
// little precision and nothing else.
#include <stdint.h>

enum { kCounterSlots = 1 << 18 };

__attribute__((section("__libfuzzer_extra_counters")))
uint8_t morna_coverage_counters[kCounterSlots];

void __sanitizer_cov_trace_pc(void);

__attribute__((no_sanitize_coverage, no_sanitize("address", "undefined"))) void
__sanitizer_cov_trace_pc(void) {
  const uintptr_t pc = (uintptr_t)__builtin_return_address(0);
  morna_coverage_counters[(pc ^ (pc >> 18)) & (kCounterSlots - 1)]++;
}

// GCC also reports floating-point comparisons, which libFuzzer has no use for.
void __sanitizer_cov_trace_cmpf(float a, float b);
void __sanitizer_cov_trace_cmpd(double a, double b);

__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpf(float a, float b) {
  (void)a;
  (void)b;
}

__attribute__((no_sanitize_coverage)) void __sanitizer_cov_trace_cmpd(double a, double b) {
  (void)a;
  (void)b;
}
