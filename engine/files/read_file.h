// Reading a whole file into memory, bytes unchanged.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

// Reads all of `file` into `out`. False when it cannot be opened or read, with the reason in
// `error` ("cannot open PATH: No such file or directory") when given.
bool ReadWholeFile(const std::filesystem::path& file, std::string& out,
                   std::string* error = nullptr);

}  // namespace engine
