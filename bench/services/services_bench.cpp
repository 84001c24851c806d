// The event manager's broadcast against a plain loop over the same callbacks, and the action
// runner stepping ten thousand running sequences (time and heap allocations per pass).
#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/loop/runtime.h"
#include "host/services/action_containers.h"
#include "host/services/action_mgr.h"
#include "host/services/actions.h"
#include "host/services/event_mgr.h"
#include "tests/support/allocation_counter.h"

namespace {

constexpr int kListeners = 1000;
constexpr int kSequences = 10000;

// Call this after the timing loop, when iterations() holds the full count. A rate that is inverted
// gives elapsed seconds per call, printed with an SI prefix: 1,000 iterations of 1,000 calls in 2
// ms show as 2n.
void ReportPerCall(benchmark::State& state, int callsPerIteration, std::size_t allocations) {
  const double calls = static_cast<double>(state.iterations()) * callsPerIteration;
  state.counters["ns_per_call"] =
      benchmark::Counter(calls, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_iteration"] =
      static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

// Both broadcast benchmarks use this same callback, so their difference is the cost of dispatch.
// The callback keeps the bare pointer, so the counter must outlive it; DoNotOptimize keeps the
// increment from being dropped.
host::EventCallback Listener(long* hits) {
  return [hits](const host::EventArgs&) { benchmark::DoNotOptimize(++*hits); };
}

void BM_Broadcast_1000Listeners(benchmark::State& state) {
  engine::Runtime::Reset();
  host::CEventMgr* mgr = host::CEventMgr::Instance();
  mgr->Init();
  long hits = 0;
  for (int i = 0; i < kListeners; ++i) {
    mgr->RegisterEvent(1, Listener(&hits), nullptr);
  }
  const host::EventArgs none;
  // Read after the registrations, so that their allocations stay out of the figure.
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    mgr->BroadcastEvent(1, false, none);
  }
  ReportPerCall(state, kListeners, morna_test::AllocationCount() - before);
  // The listeners point at the local hits, so event 1 must not reach them once this function has
  // returned.
  mgr->Init();
  engine::Runtime::Reset();
}
BENCHMARK(BM_Broadcast_1000Listeners);

void BM_PlainLoop_1000Functions(benchmark::State& state) {
  long hits = 0;
  std::vector<host::EventCallback> listeners;
  for (int i = 0; i < kListeners; ++i) {
    listeners.push_back(Listener(&hits));
  }
  const host::EventArgs none;
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    for (const host::EventCallback& listener : listeners) {
      listener(none);
    }
  }
  ReportPerCall(state, kListeners, morna_test::AllocationCount() - before);
}
BENCHMARK(BM_PlainLoop_1000Functions);

// Every sequence has fired its event and then waits on a delay that does not run out, so each
// pass steps all ten thousand and none leaves.
void BM_Runner_10000RunningSequences(benchmark::State& state) {
  host::CActionMgr runner;
  runner.Init();
  long events = 0;
  for (int i = 0; i < kSequences; ++i) {
    // At 1/60 s a pass, a delay of 1e9 s would need about 6e10 passes to run out.
    auto seq = host::CSequenceContainer::Allocate();
    seq->Append(host::CEventAction::Allocate([&events] { ++events; }))
        .Append(host::CDelayAction::Allocate(1e9f));
    runner.RunAction(seq);
  }
  // This pass comes before the count and the timing, so the measured passes step only the waiting
  // delays.
  runner.Step(1.0f / 60);  // the events fire; the delays start
  const std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    runner.Step(1.0f / 60);
  }
  // Taken before the counters are filled in, since adding them can allocate too.
  const std::size_t allocations = morna_test::AllocationCount() - before;
  const double passes = static_cast<double>(state.iterations());
  state.counters["ns_per_pass"] =
      benchmark::Counter(passes, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  // The pass time divided by the sequences: a pass of 300 µs shows as 30n.
  state.counters["ns_per_sequence"] = benchmark::Counter(
      passes * kSequences, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_pass"] = static_cast<double>(allocations) / passes;
  // The first test shows that no sequence has left the runner, the second that the events fired
  // 10,000 times in all, with no repeats during the timed passes.
  if (runner.runningCount() != static_cast<std::size_t>(kSequences) || events != kSequences) {
    state.SkipWithError("the sequences did not all keep running");
  }
  runner.Init();
}
BENCHMARK(BM_Runner_10000RunningSequences);

}  // namespace
