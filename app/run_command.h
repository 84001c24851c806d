// `morna run GAME_DIR`: plays a game folder headless on a desktop.
#pragma once

#include <CLI/CLI.hpp>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/display_options.h"

namespace app {

struct RunOptions {
  std::filesystem::path gameDir;
  std::optional<long long> frames;
  std::optional<double> dt;
  bool fast = false;
  bool fresh = false;  // empty the storage folder before starting
  std::string platform = "desktop";
  std::string audio = "null";  // the audio back end: null or sdl
  std::optional<std::filesystem::path> storage;
  std::vector<std::string> settings;  // NAME=VALUE
  std::string language;
  std::string deviceModel;
  std::string screen;  // WxH
  std::optional<std::filesystem::path> logFile;
  std::optional<std::filesystem::path> sdkSim;       // answers of the simulated Java side
  std::optional<std::filesystem::path> sdkRecord;    // every Java call appended as a JSON line
  std::optional<std::filesystem::path> inputScript;  // timed pointer events for headless runs
  std::optional<std::string> launchNotification;     // data of the notification launched from
  DisplayRunOptions display;                         // --window, --screenshot, --font
  bool dev = false;     // development run (app/dev_content_sync.h); never for a shipped game
  bool strict = false;  // an exception line makes the exit code 1
  // Called after every frame with its number (0 first): benchmarks and tools time frames or
  // read the process's state at a given frame with it.
  std::function<void(long long frame)> afterFrame;
};

// Adds the `run` subcommand; when it is chosen, `exitCode` receives the run's result.
void AddRunCommand(CLI::App& app, int& exitCode);

// Runs a game; returns the process exit code: 0 after the last frame, the code a quit request
// gave (0 when it gave none; 1 for one outside 0-255), 1 under --strict after an exception line.
int RunGame(const RunOptions& options);

}  // namespace app
