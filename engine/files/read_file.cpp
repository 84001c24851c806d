#include "engine/files/read_file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

namespace engine {

Result<std::string> ReadWholeFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return Fail("cannot open " + file.string() + ": " + std::strerror(errno));
  }
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    return Fail("cannot read " + file.string());
  }
  return bytes;
}

}  // namespace engine
