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

// A folder of this process below the temporary folder, created on first use and removed at exit.
const std::filesystem::path& ScratchFolder();

// Writes `bytes` to `name` in the scratch folder and returns its path.
std::filesystem::path WriteScratchFile(std::string_view name, std::string_view bytes);

}  // namespace fuzz
