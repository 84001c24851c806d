// Reading a whole file into memory, bytes unchanged.
#pragma once

#include <filesystem>
#include <string>

#include "engine/common/result.h"

namespace engine {

// All the bytes of `file`, or why it cannot be opened or read ("cannot open PATH: No such file
// or directory").
Result<std::string> ReadWholeFile(const std::filesystem::path& file);

}  // namespace engine
