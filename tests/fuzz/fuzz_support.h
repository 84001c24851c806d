// What the fuzz targets share: a quiet engine log, the input as text, and a scratch folder for
// the readers that take a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace fuzz {

// Removes the log sinks, so that the error lines of bad inputs cost nothing and print nothing.
void QuietLog();

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The folder for the inputs of the readers that take a file: MORNA_FUZZ_SCRATCH (run-fuzzers
// sets it and removes the folder afterwards), else a folder of this process in /dev/shm or the
// temporary folder, which a run by hand leaves behind.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `name` in the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes);

}  // namespace fuzz
