// `morna control -o FILE --version A.B.C.R --mode M --base URL --store URL`: writes the
// hot-update control file update_control.txt. Its six lines are, in order: Android version
// and mode ("1.2.0.5,0"), the iOS twin, the Android base address of the downloadable files
// (no trailing "/"), the iOS twin, the Android store address, the iOS twin. The --ios-version,
// --ios-mode, --ios-base and --ios-store options give the iOS lines; each defaults to its
// Android value.
#pragma once

#include <CLI/CLI.hpp>
#include <optional>
#include <string>

#include "engine/common/result.h"

namespace app {

struct ControlPlatformLines {
  std::string version;  // A.B.C.R
  std::string mode;     // 0 none, 1 optional store update, anything else forced
  std::string base;     // base address of the downloadable files
  std::string store;    // application-store address for the update popups
};

struct ControlOptions {
  std::string output;
  ControlPlatformLines android;
  std::optional<std::string> iosVersion, iosMode, iosBase, iosStore;
};

// The file's text (six lines, each ending in "\n"), or a failure saying which value is wrong:
// a version that is not four integers with B and C below 100, a mode that is not an integer,
// an address that is empty or holds a line break. Trailing "/" of the base addresses are
// dropped.
engine::Result<std::string> BuildControlFile(const ControlOptions& options);

int RunControl(const ControlOptions& options);

void AddControlCommand(CLI::App& app, int& exitCode);

}  // namespace app
