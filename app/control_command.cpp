/*
 * Checks the values of a hot-update control file and writes them as its six lines. The command
 * line fills a ControlOptions, BuildControlFile completes the iOS values and checks everything,
 * and RunControl writes the text and turns failures into exit code 1. No file is written unless
 * every value passes.
 */
#include "app/control_command.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdio>
#include <memory>
#include <string_view>

#include "engine/files/atomic_file.h"

namespace app {
namespace {

// The whole text must be a number: "5x", " 5" and "+5" are refused, as is a value too big for long
// long. A minus sign is accepted, so callers check the range themselves.
bool ParseInt(std::string_view text, long long& value) {
  const char* end = text.data() + text.size();
  const auto result = std::from_chars(text.data(), end, value);
  return !text.empty() && result.ec == std::errc() && result.ptr == end;
}

// Returns an empty string when the version is fine and the message otherwise, as the other checks
// do.
std::string CheckVersion(const std::string& what, const std::string& version) {
  long long parts[4] = {};
  std::size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    // The last part takes all the remaining text. "1.2.3" fails for want of a third dot, and
    // "1.2.0.5.6" fails because "5.6" is not an integer.
    const std::size_t dot = i < 3 ? version.find('.', start) : version.size();
    if (dot == std::string::npos ||
        !ParseInt(std::string_view(version).substr(start, dot - start), parts[i]) || parts[i] < 0) {
      return fmt::format("{} \"{}\" is not four integers A.B.C.R", what, version);
    }
    start = dot + 1;
  }
  if (parts[1] >= 100 || parts[2] >= 100) {
    return fmt::format("{} \"{}\": B and C must be below 100", what, version);
  }
  if (parts[0] * 1000000 + parts[1] * 10000 + parts[2] * 100 > 2147483647LL ||
      parts[3] > 2147483647LL) {
    return fmt::format("{} \"{}\" is too large", what, version);
  }
  return {};
}

std::string CheckMode(const std::string& what, const std::string& mode) {
  long long value = 0;
  // Any signed 32-bit integer passes, not just 0 to 2.
  if (!ParseInt(mode, value) || value < -2147483648LL || value > 2147483647LL) {
    return fmt::format("{} \"{}\" is not an integer (0 none, 1 optional, 2 forced)", what, mode);
  }
  return {};
}

std::string CheckAddress(const std::string& what, const std::string& address) {
  if (address.empty()) {
    return what + " is empty";
  }
  // The file is read by line position, so a line break inside an address would shift every line
  // after it.
  if (address.find_first_of("\r\n") != std::string::npos) {
    return what + " holds a line break";
  }
  return {};
}

std::string WithoutTrailingSlash(std::string address) {
  while (!address.empty() && address.back() == '/') {
    address.pop_back();
  }
  return address;
}

}  // namespace

engine::Result<std::string> BuildControlFile(const ControlOptions& options) {
  ControlPlatformLines ios{options.iosVersion.value_or(options.android.version),
                           options.iosMode.value_or(options.android.mode),
                           options.iosBase.value_or(options.android.base),
                           options.iosStore.value_or(options.android.store)};
  ControlPlatformLines android = options.android;
  // Stripped before the checks, so a base of only slashes becomes empty and is reported. Store
  // addresses keep theirs.
  android.base = WithoutTrailingSlash(android.base);
  ios.base = WithoutTrailingSlash(ios.base);
  const std::string problems[] = {
      CheckVersion("--version", android.version), CheckMode("--mode", android.mode),
      CheckAddress("--base", android.base),       CheckAddress("--store", android.store),
      CheckVersion("--ios-version", ios.version), CheckMode("--ios-mode", ios.mode),
      CheckAddress("--ios-base", ios.base),       CheckAddress("--ios-store", ios.store),
  };
  // The first problem in the list wins. The Android checks come first, so a bad value that iOS
  // inherited is reported under the Android option.
  for (const auto& problem : problems) {
    if (!problem.empty()) {
      return engine::Fail(problem);
    }
  }
  return fmt::format("{},{}\n{},{}\n{}\n{}\n{}\n{}\n", android.version, android.mode, ios.version,
                     ios.mode, android.base, ios.base, android.store, ios.store);
}

int RunControl(const ControlOptions& options) {
  const engine::Result<std::string> text = BuildControlFile(options);
  if (!text) {
    std::fprintf(stderr, "error: %s\n", text.error().c_str());
    return 1;
  }
  if (const engine::Status written = engine::WriteFileAtomically(options.output, *text); !written) {
    std::fprintf(stderr, "error: %s\n", written.error().c_str());
    return 1;
  }
  std::fprintf(stderr, "wrote %s\n", options.output.c_str());
  return 0;
}

void AddControlCommand(CLI::App& app, int& exitCode) {
  // Shared with the callback, which runs after this function has returned.
  auto options = std::make_shared<ControlOptions>();
  CLI::App* cmd =
      app.add_subcommand("control", "write a hot-update control file (update_control.txt)");
  cmd->add_option("-o,--output", options->output, "the file to write")->required();
  cmd->add_option("--version", options->android.version, "version code A.B.C.R")->required();
  cmd->add_option("--mode", options->android.mode,
                  "store-update mode: 0 none, 1 optional, 2 (any other) forced")
      ->required();
  cmd->add_option("--base", options->android.base, "base address of the downloadable files")
      ->required();
  cmd->add_option("--store", options->android.store, "application-store address")->required();
  cmd->add_option("--ios-version", options->iosVersion, "iOS version code (default --version)");
  cmd->add_option("--ios-mode", options->iosMode, "iOS store-update mode (default --mode)");
  cmd->add_option("--ios-base", options->iosBase, "iOS base address (default --base)");
  cmd->add_option("--ios-store", options->iosStore, "iOS store address (default --store)");
  cmd->callback([options, &exitCode] { exitCode = RunControl(*options); });
}

}  // namespace app
