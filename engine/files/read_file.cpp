#include "engine/files/read_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine {
namespace {

// Closes a descriptor on every way out.
struct FileDescriptor {
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

Failure ReadFailure(const std::filesystem::path& file, int err) {
  return Fail("cannot read " + file.string() + ": " + std::strerror(err));
}

}  // namespace

// Plain descriptor reads: a folder in the file's place or a failing disk is an error result,
// never an exception out of a stream buffer.
Result<std::string> ReadWholeFile(const std::filesystem::path& file) {
  FileDescriptor in{::open(file.c_str(), O_RDONLY | O_CLOEXEC)};
  if (in.fd < 0) {
    return Fail("cannot open " + file.string() + ": " + std::strerror(errno));
  }
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) {
    return ReadFailure(file, errno);
  }
  if (S_ISDIR(info.st_mode)) {
    return ReadFailure(file, EISDIR);
  }
  std::string bytes;
  if (S_ISREG(info.st_mode) && info.st_size > 0) {
    bytes.reserve(static_cast<std::size_t>(info.st_size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(in.fd, buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return ReadFailure(file, errno);
    }
    if (got == 0) {
      return bytes;
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace engine
