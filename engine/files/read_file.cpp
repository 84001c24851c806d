#include "engine/files/read_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

bool ReadWholeFile(const std::filesystem::path& file, std::string& out, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    if (error != nullptr) {
      *error = "cannot open " + file.string() + ": " + std::strerror(errno);
    }
    return false;
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    if (error != nullptr) {
      *error = "cannot read " + file.string();
    }
    return false;
  }
  out = std::move(bytes);
  return true;
}

}  // namespace engine
