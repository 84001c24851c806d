#include "tests/fuzz/fuzz_support.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "engine/log/log.h"

namespace fuzz {

void QuietLog() {
  engine::log::ClearSinks();
}

const std::filesystem::path& ScratchFolder() {
  static const std::filesystem::path folder = [] {
    // libFuzzer ends the process with _Exit, so no exit handler could remove the folder:
    // run-fuzzers hands each target a folder it removes afterwards. A target run by hand gets
    // one of its own, in memory where the system offers it (a disk-backed temporary folder
    // makes the readers of files twenty times slower to fuzz).
    if (const char* given = std::getenv("MORNA_FUZZ_SCRATCH"); given != nullptr && *given) {
      return std::filesystem::path(given);
    }
    std::error_code ec;
    const bool shm =
        std::filesystem::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0;
    std::filesystem::path path =
        (shm ? std::filesystem::path("/dev/shm") : std::filesystem::temp_directory_path()) /
        ("morna-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(path, ec);
    return path;
  }();
  return folder;
}

std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes) {
  const std::filesystem::path path = ScratchFolder() / name;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return path;
}

}  // namespace fuzz
