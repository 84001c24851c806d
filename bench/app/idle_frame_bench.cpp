// The idle frame of the sample game against its raw twin, in one run.
//   BM_IdleFrame_RawLua: a bare loop on the raw C API making the frame's three calls into the
//     sample's luaMain.lua (onUpdate, onCoUpdate, onLateUpdate), with the host classes it
//     touches stubbed by plain Lua tables;
//   BM_IdleFrame_Sample: the real `morna run` of the sample game (headless, null audio, --fast,
//     the network unreachable), timing the frames that follow the framework start, each run
//     right after a run of the twin. "ratio_to_raw" is the median of the per-run ratios,
//     "ratio_of_fastest" the fastest sample run over the fastest twin run.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <lua.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/run_command.h"
#include "engine/app/application.h"
#include "engine/log/log.h"
#include "host/core/main.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr long long kTimedFrames = 100000;

// The sample game as the build copies it: build/game, next to build/bench.
fs::path SampleGame() {
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "game";
}

// Host classes the sample's onUpdate reaches, as plain tables that do nothing.
constexpr const char* kStubs = R"(
  local audio = {PlaySound = function() end, PlaySound3D = function() end}
  CAudioMgr = {Instance = audio}
  engine = {Bundle = {FindLoaded = function() return nil end},
            Vector3 = {new = function(x, y, z) return {x, y, z} end}}
)";

bool CallField(lua_State* L, const char* name) {
  lua_getfield(L, 1, name);
  lua_pushvalue(L, 1);
  if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
    return false;
  }
  return true;
}

// The raw twin: the sample's luaMain.lua in a bare state, its three frame calls made with the
// raw C API.
class RawTwin {
 public:
  RawTwin() : L(luaL_newstate()) {
    luaL_openlibs(L);
    std::ifstream file(SampleGame() / "StreamingAssets" / "lua" / "luaMain.lua");
    std::stringstream source;
    source << file.rdbuf();
    if (luaL_dostring(L, kStubs) != LUA_OK || luaL_dostring(L, source.str().c_str()) != LUA_OK) {
      m_Error = lua_tostring(L, -1);
      return;
    }
    lua_getglobal(L, "luaMain");  // stays at index 1
    lua_pushnumber(L, 1000);      // past the frames the sample logs at
    lua_setfield(L, 1, "frames");
  }
  ~RawTwin() { lua_close(L); }
  RawTwin(const RawTwin&) = delete;
  RawTwin& operator=(const RawTwin&) = delete;

  const std::string& error() const { return m_Error; }

  // Nanoseconds per frame over kTimedFrames frames; negative when a call failed.
  double Run() {
    const auto start = Clock::now();
    for (long long i = 0; i < kTimedFrames; ++i) {
      if (!CallField(L, "onUpdate") || !CallField(L, "onCoUpdate") ||
          !CallField(L, "onLateUpdate")) {
        m_Error = lua_tostring(L, -1);
        return -1;
      }
    }
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kTimedFrames;
  }

 private:
  lua_State* L;
  std::string m_Error;
};

void BM_IdleFrame_RawLua(benchmark::State& state) {
  RawTwin twin;
  if (!twin.error().empty()) {
    state.SkipWithError(twin.error().c_str());
    return;
  }
  for (auto _ : state) {
    const double ns = twin.Run();
    if (ns < 0) {
      state.SkipWithError(twin.error().c_str());
      break;
    }
    state.SetIterationTime(ns * kTimedFrames / 1e9);
    state.counters["ns_per_frame"] = ns;
  }
}
BENCHMARK(BM_IdleFrame_RawLua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// Each iteration times the raw twin and then a whole run of the sample, one after the other,
// so that both see the same machine; the ratios are per iteration. The machine is shared and
// its speed moves, so the figures are the median ratio and the ratio of the two fastest times.
void BM_IdleFrame_Sample(benchmark::State& state) {
  const fs::path storage =
      fs::temp_directory_path() / ("morna-bench-idle-" + std::to_string(::getpid()));
  fs::remove_all(storage);
  RawTwin twin;
  if (!twin.error().empty()) {
    state.SkipWithError(twin.error().c_str());
    return;
  }
  std::vector<double> sampleNs, rawNs, ratios;
  for (auto _ : state) {
    const double raw = twin.Run();
    if (raw < 0) {
      state.SkipWithError(twin.error().c_str());
      break;
    }
    engine::log::ClearSinks();
    app::RunOptions options;
    options.gameDir = SampleGame();
    options.storage = storage;
    options.fast = true;
    Clock::time_point end;
    options.settings = {"AD_LINK_SERVICE=http://127.0.0.1:9/link",
                        "UPDATE_URL=http://127.0.0.1:9/update_control.txt"};
    Clock::time_point start;
    long long launchFrame = -1;
    options.afterFrame = [&](long long frame) {
      const host::CMain* main = host::CMain::Instance();
      if (launchFrame < 0 && main != nullptr && main->isInitFramework()) {
        launchFrame = frame;
        start = Clock::now();
      } else if (launchFrame >= 0 && frame == launchFrame + kTimedFrames) {
        end = Clock::now();
        engine::Application::Quit();
      }
    };
    if (app::RunGame(options) != 0) {
      state.SkipWithError("the sample game did not run");
      break;
    }
    if (end == Clock::time_point()) {
      state.SkipWithError("the sample game did not launch");
      break;
    }
    const double seconds = std::chrono::duration<double>(end - start).count();
    state.SetIterationTime(seconds);
    sampleNs.push_back(seconds * 1e9 / kTimedFrames);
    rawNs.push_back(raw);
    ratios.push_back(sampleNs.back() / raw);
  }
  engine::log::ResetSinks();
  fs::remove_all(storage);
  if (!ratios.empty()) {
    state.counters["ns_per_frame"] = Median(sampleNs);
    state.counters["raw_ns_per_frame"] = Median(rawNs);
    state.counters["ratio_to_raw"] = Median(ratios);
    state.counters["ratio_of_fastest"] = *std::min_element(sampleNs.begin(), sampleNs.end()) /
                                         *std::min_element(rawNs.begin(), rawNs.end());
  }
}
BENCHMARK(BM_IdleFrame_Sample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(7);

}  // namespace
