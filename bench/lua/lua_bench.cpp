// The binding layer against hand-written lua_CFunctions doing the same work on the raw C API
// (with the usual luaL_checkudata type check). Each Lua-side benchmark runs a loop of kOps
// operations per iteration; "ns_per_op" is the time of one operation including the loop, and
// "allocs_per_op" counts C++ heap allocations (operator new) per operation.
#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "engine/lua/binding.h"
#include "tests/support/allocation_counter.h"

namespace {

using engine::Class;
using engine::LuaEnv;
using engine::LuaFunction;
using engine::LuaTable;

constexpr int kOps = 1000;

struct Widget {
  double x = 0;
  int links = 0;
  void SetX(double v) { x = v; }
  double getX() const { return x; }
  void setX(double v) { x = v; }
  void Link(Widget& other) { links += other.links + 1; }
  static double Twice(double v) { return v * 2; }
};

// ---- the raw twins -----------------------------------------------------------------------------

Widget* CheckRaw(lua_State* L, int idx, const char* type) {
  return *static_cast<Widget**>(luaL_checkudata(L, idx, type));
}

int RawSetX(lua_State* L) {
  CheckRaw(L, 1, "RawWidget")->SetX(luaL_checknumber(L, 2));
  return 0;
}
int RawLink(lua_State* L) {
  CheckRaw(L, 1, "RawWidget")->Link(*CheckRaw(L, 2, "RawWidget"));
  return 0;
}
int RawTwice(lua_State* L) {
  lua_pushnumber(L, Widget::Twice(luaL_checknumber(L, 1)));
  return 1;
}
// Properties need the object, so the raw twin's __index is a function too.
int RawPropIndex(lua_State* L) {
  Widget* w = CheckRaw(L, 1, "RawProp");
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "x") == 0) {
    lua_pushnumber(L, w->getX());
    return 1;
  }
  return 0;
}
int RawPropNewIndex(lua_State* L) {
  Widget* w = CheckRaw(L, 1, "RawProp");
  const char* key = luaL_checkstring(L, 2);
  if (std::strcmp(key, "x") == 0) {
    w->setX(luaL_checknumber(L, 3));
    return 0;
  }
  return luaL_error(L, "no property %s", key);
}

void PushRaw(lua_State* L, Widget* w, const char* type) {
  *static_cast<Widget**>(lua_newuserdatauv(L, sizeof(Widget*), 0)) = w;
  luaL_setmetatable(L, type);
}

void InstallRaw(lua_State* L) {
  luaL_newmetatable(L, "RawWidget");
  lua_newtable(L);
  lua_pushcfunction(L, &RawSetX);
  lua_setfield(L, -2, "SetX");
  lua_pushcfunction(L, &RawLink);
  lua_setfield(L, -2, "Link");
  lua_setfield(L, -2, "__index");
  lua_pop(L, 1);
  luaL_newmetatable(L, "RawProp");
  lua_pushcfunction(L, &RawPropIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, &RawPropNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, &RawTwice);
  lua_setfield(L, -2, "Twice");
  lua_setglobal(L, "RawStatics");
}

// ---- the fixture -------------------------------------------------------------------------------

struct Bench {
  Bench() {
    Class<Widget>(env, "Widget")
        .Method<&Widget::SetX>("SetX")
        .Method<&Widget::Link>("Link")
        .Property<&Widget::getX, &Widget::setX>("x")
        .Static<&Widget::Twice>("Twice");
    lua_State* L = env.state();
    InstallRaw(L);
    env.SetGlobal("bound", &bound);
    env.SetGlobal("boundOther", &other);
    PushRaw(L, &raw, "RawWidget");
    lua_setglobal(L, "raw");
    PushRaw(L, &other, "RawWidget");
    lua_setglobal(L, "rawOther");
    PushRaw(L, &raw, "RawProp");
    lua_setglobal(L, "rawProp");
    env.DoString(R"(
      function memberCall(o, n) for i = 1, n do o:SetX(i) end end
      function objectArg(o, p, n) for i = 1, n do o:Link(p) end end
      function propRead(o, n) local s = 0 for i = 1, n do s = s + o.x end return s end
      function propWrite(o, n) for i = 1, n do o.x = i end end
      function staticCall(c, n) local s = 0 for i = 1, n do s = s + c.Twice(i) end return s end
      function add(a, b) return a + b end
      adder = {}
      function adder:add(a, b) return a + b end
    )");
  }
  LuaEnv env;
  Widget bound, raw, other;
};

Bench& Fixture() {
  static Bench b;
  return b;
}

void Report(benchmark::State& state, std::size_t allocations) {
  double ops = static_cast<double>(state.iterations()) * kOps;
  state.counters["ns_per_op"] =
      benchmark::Counter(ops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.counters["allocs_per_op"] = static_cast<double>(allocations) / ops;
}

// Runs the Lua function `fn` with `args` (globals) and kOps, once per iteration.
template <class... Args>
void RunLua(benchmark::State& state, const char* fn, const Args&... args) {
  lua_State* L = Fixture().env.state();
  std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    lua_getglobal(L, fn);
    (lua_getglobal(L, args), ...);
    lua_pushinteger(L, kOps);
    if (lua_pcall(L, sizeof...(Args) + 1, 0, 0) != LUA_OK) {
      state.SkipWithError(lua_tostring(L, -1));
      lua_pop(L, 1);
      break;
    }
  }
  Report(state, morna_test::AllocationCount() - before);
}

void BM_MemberCall_Bound(benchmark::State& s) {
  RunLua(s, "memberCall", "bound");
}
void BM_MemberCall_Raw(benchmark::State& s) {
  RunLua(s, "memberCall", "raw");
}
void BM_ObjectArgument_Bound(benchmark::State& s) {
  RunLua(s, "objectArg", "bound", "boundOther");
}
void BM_ObjectArgument_Raw(benchmark::State& s) {
  RunLua(s, "objectArg", "raw", "rawOther");
}
void BM_PropertyRead_Bound(benchmark::State& s) {
  RunLua(s, "propRead", "bound");
}
void BM_PropertyRead_Raw(benchmark::State& s) {
  RunLua(s, "propRead", "rawProp");
}
void BM_PropertyWrite_Bound(benchmark::State& s) {
  RunLua(s, "propWrite", "bound");
}
void BM_PropertyWrite_Raw(benchmark::State& s) {
  RunLua(s, "propWrite", "rawProp");
}
void BM_StaticCall_Bound(benchmark::State& s) {
  RunLua(s, "staticCall", "Widget");
}
void BM_StaticCall_Raw(benchmark::State& s) {
  RunLua(s, "staticCall", "RawStatics");
}

// ---- calls from C++ into Lua ------------------------------------------------------------------
//
// add.Call<double>(1, b) and adder.CallMethod<double>("add", 1, b) against hand-written C API
// code doing the same observable work: the function (or the table and its method) from the
// registry, two numbers pushed, a protected call whose errors carry a traceback, the result
// checked to be a number and read, the stack left as found.
//
// The traceback needs a message handler under the call. A hand-written call that must leave the
// stack as it found it pushes the handler for each call, so the fair raw twins do that. The
// "kept handler" twins are the cheapest C there is: the handler pushed once for a whole batch
// and reused, which only code owning the stack for the batch can do; the ratio against them is
// reported as well, as a bound on what is left.

inline void CheckedCall(int status, lua_State* L, benchmark::State& state) {
  if (status != LUA_OK || lua_type(L, -1) != LUA_TNUMBER) [[unlikely]] {
    state.SkipWithError("call failed");
  }
}

// Stack: handler table. Pushes table.add and the table after it, as a method call needs. The
// lookup is raw, as the bound one is when the table holds the function: a metamethod run here,
// outside the protected call, could raise a script error that nothing catches. A missing
// function is an error of the call, as with CallMethod.
inline void PushRawMethod(lua_State* L, benchmark::State& state) {
  lua_pushstring(L, "add");
  if (lua_rawget(L, -2) != LUA_TFUNCTION) [[unlikely]] {
    state.SkipWithError("no such function add");
  }
  lua_insert(L, -2);
}

// `ref` is the function, or the table when `method`.
template <bool method>
inline double RawAdd(lua_State* L, int ref, double b, benchmark::State& state) {
  lua_pushcfunction(L, &engine::lua_detail::MessageHandler);
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  if constexpr (method) {
    PushRawMethod(L, state);
  }
  lua_pushnumber(L, 1.0);
  lua_pushnumber(L, b);
  constexpr int kArgs = method ? 3 : 2;
  CheckedCall(lua_pcall(L, kArgs, 1, -(kArgs + 2)), L, state);
  const double result = lua_tonumber(L, -1);
  lua_pop(L, 2);  // the result and the handler
  return result;
}

// The handler sits at `handler`, pushed by the caller once for the batch.
template <bool method>
inline double RawAddKeptHandler(lua_State* L, int ref, int handler, double b,
                                benchmark::State& state) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
  if constexpr (method) {
    PushRawMethod(L, state);
  }
  lua_pushnumber(L, 1.0);
  lua_pushnumber(L, b);
  CheckedCall(lua_pcall(L, method ? 3 : 2, 1, handler), L, state);
  const double result = lua_tonumber(L, -1);
  lua_pop(L, 1);
  return result;
}

// The three ways of making kOps calls (bound, raw, raw with a kept handler), a batch each;
// every batch adds to the same sum.
template <bool method>
struct CallIntoLua {
  static constexpr const char* kGlobal = method ? "adder" : "add";

  CallIntoLua() : L(Fixture().env.state()) {
    if constexpr (method) {
      adder = Fixture().env.Global<LuaTable>(kGlobal);
    } else {
      add = Fixture().env.Global<LuaFunction>(kGlobal);
    }
    lua_getglobal(L, kGlobal);
    ref = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  CallIntoLua(const CallIntoLua&) = delete;
  CallIntoLua& operator=(const CallIntoLua&) = delete;
  ~CallIntoLua() { luaL_unref(L, LUA_REGISTRYINDEX, ref); }

  void Bound(benchmark::State&) {
    for (int i = 0; i < kOps; ++i) {
      if constexpr (method) {
        sum += adder.CallMethod<double>("add", 1.0, static_cast<double>(i));
      } else {
        sum += add.Call<double>(1.0, static_cast<double>(i));
      }
    }
  }
  void Raw(benchmark::State& state) {
    for (int i = 0; i < kOps; ++i) {
      sum += RawAdd<method>(L, ref, static_cast<double>(i), state);
    }
  }
  void RawKeptHandler(benchmark::State& state) {
    lua_pushcfunction(L, &engine::lua_detail::MessageHandler);
    const int handler = lua_gettop(L);
    for (int i = 0; i < kOps; ++i) {
      sum += RawAddKeptHandler<method>(L, ref, handler, static_cast<double>(i), state);
    }
    lua_pop(L, 1);
  }

  lua_State* L;
  LuaFunction add;
  LuaTable adder;
  int ref = LUA_NOREF;
  double sum = 0;
};

template <class Calls, void (Calls::*side)(benchmark::State&)>
void RunCalls(benchmark::State& state) {
  Calls calls;
  std::size_t before = morna_test::AllocationCount();
  for (auto _ : state) {
    (calls.*side)(state);
  }
  benchmark::DoNotOptimize(calls.sum);
  Report(state, morna_test::AllocationCount() - before);
}

void BM_CallIntoLua_Bound(benchmark::State& s) {
  RunCalls<CallIntoLua<false>, &CallIntoLua<false>::Bound>(s);
}
void BM_CallIntoLua_Raw(benchmark::State& s) {
  RunCalls<CallIntoLua<false>, &CallIntoLua<false>::Raw>(s);
}
void BM_CallMethod_Bound(benchmark::State& s) {
  RunCalls<CallIntoLua<true>, &CallIntoLua<true>::Bound>(s);
}
void BM_CallMethod_Raw(benchmark::State& s) {
  RunCalls<CallIntoLua<true>, &CallIntoLua<true>::Raw>(s);
}

// The value below which a fraction `q` of the values lie (0.5: the median).
double Quantile(std::vector<double> values, double q) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(q * static_cast<double>(values.size() - 1))];
}

// The bound and raw batches interleaved round after round on one state, each round in an order
// rotating through the three sides so that none always runs first, after a warm-up. Each round
// gives a ratio of its own batches, taken close together in time; the median over the rounds
// ("ratio", bound over the fair raw twin; "ratio_kept_handler", bound over the batch-long
// handler) shrugs off the rounds a busy machine disturbs, which a single pair of separate runs
// cannot. One benchmark iteration is one round. Separate runs of the binary still differ by a few
// hundredths on a loaded machine (whatever else shares the core lasts longer than a round), so
// compare the median of a few runs, pinned to one core (taskset -c N).
template <bool method>
void RunRatio(benchmark::State& state) {
  constexpr int kWarmUpRounds = 50;
  using Calls = CallIntoLua<method>;
  Calls calls;
  using Clock = std::chrono::steady_clock;
  constexpr void (Calls::*kSides[3])(benchmark::State&) = {&Calls::Bound, &Calls::Raw,
                                                           &Calls::RawKeptHandler};
  auto timed = [&](int side) {
    const auto start = Clock::now();
    (calls.*kSides[side])(state);
    return std::chrono::duration<double>(Clock::now() - start).count();
  };
  for (int round = 0; round < kWarmUpRounds; ++round) {
    for (int side = 0; side < 3; ++side) {
      timed(side);
    }
  }
  std::vector<double> ratio, ratioKept, bound, raw;
  const auto rounds = static_cast<std::size_t>(state.max_iterations);
  for (auto* v : {&ratio, &ratioKept, &bound, &raw}) {
    v->reserve(rounds);
  }
  int round = 0;
  for (auto _ : state) {
    double seconds[3] = {};
    for (int k = 0; k < 3; ++k) {
      const int side = (round + k) % 3;
      seconds[side] = timed(side);
    }
    ++round;
    ratio.push_back(seconds[0] / seconds[1]);
    ratioKept.push_back(seconds[0] / seconds[2]);
    bound.push_back(seconds[0]);
    raw.push_back(seconds[1]);
  }
  benchmark::DoNotOptimize(calls.sum);
  state.counters["bound_ns_per_op"] = Quantile(bound, 0.5) * 1e9 / kOps;
  state.counters["raw_ns_per_op"] = Quantile(raw, 0.5) * 1e9 / kOps;
  state.counters["ratio"] = Quantile(ratio, 0.5);
  // The middle half of the rounds lies between these two: how far one round can be trusted.
  state.counters["ratio_q1"] = Quantile(ratio, 0.25);
  state.counters["ratio_q3"] = Quantile(ratio, 0.75);
  state.counters["ratio_kept_handler"] = Quantile(ratioKept, 0.5);
}

void BM_CallIntoLua_Ratio(benchmark::State& s) {
  RunRatio<false>(s);
}
void BM_CallMethod_Ratio(benchmark::State& s) {
  RunRatio<true>(s);
}

BENCHMARK(BM_MemberCall_Bound);
BENCHMARK(BM_MemberCall_Raw);
BENCHMARK(BM_ObjectArgument_Bound);
BENCHMARK(BM_ObjectArgument_Raw);
BENCHMARK(BM_PropertyRead_Bound);
BENCHMARK(BM_PropertyRead_Raw);
BENCHMARK(BM_PropertyWrite_Bound);
BENCHMARK(BM_PropertyWrite_Raw);
BENCHMARK(BM_StaticCall_Bound);
BENCHMARK(BM_StaticCall_Raw);
BENCHMARK(BM_CallIntoLua_Bound);
BENCHMARK(BM_CallIntoLua_Raw);
BENCHMARK(BM_CallIntoLua_Ratio)->Iterations(2001);
BENCHMARK(BM_CallMethod_Bound);
BENCHMARK(BM_CallMethod_Raw);
BENCHMARK(BM_CallMethod_Ratio)->Iterations(2001);

}  // namespace
