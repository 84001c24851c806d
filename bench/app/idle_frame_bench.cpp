// The idle frame of the sample game against its raw twin, in one run.
//   BM_IdleFrame_RawLua: a bare loop on the raw C API making the frame's three calls into the
//     sample's luaMain.lua (onUpdate, onCoUpdate, onLateUpdate), with the host classes it
//     touches stubbed by plain Lua tables;
//   BM_IdleFrame_Sample: the real `morna run` of the sample game (headless, null audio, --fast,
//     the network unreachable), timing the frames that follow the framework start.
//     "ratio_to_raw" is its time per frame over the twin's.
#include <benchmark/benchmark.h>
#include <unistd.h>
#include <lua.hpp>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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

// The raw twin's time per frame, for the sample's ratio (the twin runs first).
double g_RawNsPerFrame = 0;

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

void BM_IdleFrame_RawLua(benchmark::State& state) {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  std::ifstream file(SampleGame() / "StreamingAssets" / "lua" / "luaMain.lua");
  std::stringstream source;
  source << file.rdbuf();
  if (luaL_dostring(L, kStubs) != LUA_OK || luaL_dostring(L, source.str().c_str()) != LUA_OK) {
    state.SkipWithError(lua_tostring(L, -1));
    lua_close(L);
    return;
  }
  lua_getglobal(L, "luaMain");  // stays at index 1
  lua_pushnumber(L, 1000);      // past the frames the sample logs at
  lua_setfield(L, 1, "frames");
  for (auto _ : state) {
    const auto start = Clock::now();
    for (long long i = 0; i < kTimedFrames; ++i) {
      if (!CallField(L, "onUpdate") || !CallField(L, "onCoUpdate") ||
          !CallField(L, "onLateUpdate")) {
        state.SkipWithError(lua_tostring(L, -1));
        break;
      }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    g_RawNsPerFrame = seconds * 1e9 / kTimedFrames;
    state.counters["ns_per_frame"] = g_RawNsPerFrame;
  }
  lua_close(L);
}
BENCHMARK(BM_IdleFrame_RawLua)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

void BM_IdleFrame_Sample(benchmark::State& state) {
  const fs::path storage =
      fs::temp_directory_path() / ("morna-bench-idle-" + std::to_string(::getpid()));
  fs::remove_all(storage);
  for (auto _ : state) {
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
    const double nsPerFrame = seconds * 1e9 / kTimedFrames;
    state.counters["ns_per_frame"] = nsPerFrame;
    if (g_RawNsPerFrame > 0) {
      state.counters["ratio_to_raw"] = nsPerFrame / g_RawNsPerFrame;
    }
  }
  engine::log::ResetSinks();
  fs::remove_all(storage);
}
BENCHMARK(BM_IdleFrame_Sample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace
