#include "engine/files/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>

namespace engine {
namespace {

std::string ErrorText(int error) {
  return std::strerror(error);
}

// The process id the holder wrote into the lock file; 0 when it cannot be read.
long ReadHolder(int fd) {
  char buffer[32] = {};
  const ssize_t got = pread(fd, buffer, sizeof buffer - 1, 0);
  long pid = 0;
  if (got > 0) {
    std::from_chars(buffer, buffer + got, pid);
  }
  return pid > 0 ? pid : 0;
}

}  // namespace

Result<std::unique_ptr<FolderLock>> FolderLock::Acquire(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / kFileName;
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
  if (fd < 0) {
    return Fail("cannot open the lock file " + file.string() + ": " + ErrorText(errno));
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    const long holder = ReadHolder(fd);
    close(fd);
    if (error == EWOULDBLOCK) {
      return Fail(holder != 0 ? folder.string() + " is in use by another run (process " +
                                    std::to_string(holder) + ")"
                              : folder.string() + " is in use by another run");
    }
    return Fail("cannot lock " + file.string() + ": " + ErrorText(error));
  }
  // The holder's id, for the message of the run that is refused.
  const std::string pid = std::to_string(getpid()) + "\n";
  if (ftruncate(fd, 0) != 0 || pwrite(fd, pid.data(), pid.size(), 0) < 0) {
    const int error = errno;
    close(fd);
    return Fail("cannot write the lock file " + file.string() + ": " + ErrorText(error));
  }
  return std::unique_ptr<FolderLock>(new FolderLock(fd, file));
}

FolderLock::~FolderLock() {
  close(m_Fd);  // closing the only descriptor releases the lock
}

}  // namespace engine
