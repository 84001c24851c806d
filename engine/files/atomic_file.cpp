/*
 * Builds new content in a hidden sibling file and swaps it in with one rename, which works because
 * both names are in the same folder. The writer's state is a descriptor and a temporary path: Open
 * sets both, Write needs the descriptor, and Commit or Abort clears both. Errors become text in
 * m_Error, which the free functions read back through error(). Those functions use a local writer,
 * so its destructor cleans up on an early return.
 */
#include "engine/files/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <system_error>
#include <vector>

namespace engine {
namespace {

std::string Describe(std::string_view what, const std::filesystem::path& path, int err) {
  std::string text(what);
  text += ' ';
  text += path.string();
  if (err != 0) {
    text += ": ";
    text += std::strerror(err);
  }
  return text;
}

// Syncs a folder so that a rename inside it is on the disk too.
int SyncFolder(const std::filesystem::path& folder) {
  // A bare file name such as "save.dat" has an empty parent path, which means the current folder.
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return errno;
  }
  const int rc = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return rc;
}

}  // namespace

AtomicFileWriter::~AtomicFileWriter() {
  // After a successful Commit both the descriptor and the temporary path are already cleared, so
  // nothing is removed then.
  Abort();
}

Status AtomicFileWriter::Failed(std::string message) {
  m_Error = std::move(message);
  return Fail(m_Error);
}

// `err` arrives by value, so the close and unlink inside Abort cannot overwrite the errno being
// reported.
Status AtomicFileWriter::FailedAndAborted(std::string_view what, const std::filesystem::path& path,
                                          int err) {
  Abort();
  return Failed(Describe(what, path, err));
}

Status AtomicFileWriter::Open(const std::filesystem::path& target) {
  Abort();
  m_Target = target;
  m_Written = 0;
  m_Error.clear();
  // An empty path, or one ending in a slash, has no file name to build the temporary name from.
  if (target.filename().empty()) {
    return Failed(Describe("cannot write", target, EISDIR));
  }
  // Hidden and unique, so two writers never share one and a listing skips it.
  std::string pattern =
      (target.parent_path() / ("." + target.filename().string() + ".part-XXXXXX")).string();
  // mkostemp fills in the X's in place, so it needs a writable, null-terminated copy.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  const int fd = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd < 0) {
    return Failed(Describe("cannot write", target, errno));
  }
  m_Fd = fd;
  m_Temp = buffer.data();
  ::fchmod(m_Fd, 0644);  // mkstemp makes it private; resources are ordinary files
  return Ok();
}

Status AtomicFileWriter::Write(const void* data, std::size_t size) {
  if (m_Fd < 0) {
    // After a failed write the descriptor is gone; repeating the stored message keeps the first
    // cause instead of a bare EBADF.
    return Failed(m_Error.empty() ? Describe("cannot write", m_Target, EBADF) : m_Error);
  }
  const char* p = static_cast<const char*>(data);
  // write may take less than it is given: if 60 of 100 bytes go out, the next round asks for the
  // other 40.
  while (size > 0) {
    const ssize_t n = ::write(m_Fd, p, size);
    if (n < 0) {
      if (errno == EINTR) {
        continue;
      }
      return FailedAndAborted("cannot write", m_Target, errno);
    }
    p += n;
    size -= static_cast<std::size_t>(n);
    m_Written += static_cast<std::uint64_t>(n);
  }
  return Ok();
}

Status AtomicFileWriter::Commit(Durability durability) {
  if (m_Fd < 0) {
    return Failed(m_Error.empty() ? Describe("cannot write", m_Target, EBADF) : m_Error);
  }
  // This has to come before the rename, or a power cut could leave the target's name on data that
  // never reached the disk.
  if (durability == Durability::Disk && ::fsync(m_Fd) != 0) {
    return FailedAndAborted("cannot write", m_Target, errno);
  }
  const int fd = m_Fd;
  // Cleared before close, because Linux releases the descriptor even when close fails, and closing
  // it again could hit one opened since.
  m_Fd = -1;
  if (::close(fd) != 0) {  // a late write error (NFS, quota) shows up here
    const int err = errno;
    ::unlink(m_Temp.c_str());
    m_Temp.clear();
    return Failed(Describe("cannot write", m_Target, err));
  }
  if (::rename(m_Temp.c_str(), m_Target.c_str()) != 0) {
    const int err = errno;
    ::unlink(m_Temp.c_str());
    m_Temp.clear();
    return Failed(Describe("cannot replace", m_Target, err));
  }
  m_Temp.clear();
  if (durability == Durability::Disk) {
    if (const int err = SyncFolder(m_Target.parent_path()); err != 0) {
      return Failed(Describe("cannot sync the folder of", m_Target, err));
    }
  }
  return Ok();
}

void AtomicFileWriter::Abort() {
  if (m_Fd >= 0) {
    ::close(m_Fd);
    m_Fd = -1;
  }
  if (!m_Temp.empty()) {
    ::unlink(m_Temp.c_str());
    m_Temp.clear();
  }
}

Status WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           Durability durability) {
  AtomicFileWriter writer;
  if (!writer.Open(target) || !writer.Write(bytes) || !writer.Commit(durability)) {
    return Fail(writer.error());
  }
  return Ok();
}

Status CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                          Durability durability) {
  const int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) {
    return Fail(Describe("cannot read", source, errno));
  }
  struct stat info {};
  if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int err = S_ISDIR(info.st_mode) ? EISDIR : errno;
    ::close(in);
    return Fail(Describe("cannot read", source, err));
  }
  AtomicFileWriter writer;
  if (!writer.Open(target)) {
    ::close(in);
    return Fail(writer.error());
  }
  // The kernel copies (and may share blocks); reads and writes take over from wherever it
  // stopped if it cannot (both offsets have moved on together).
  std::uint64_t left = static_cast<std::uint64_t>(info.st_size);
  // `left` bounds only the kernel copy. The read loop below runs to the end of the file, so a
  // source that reports size 0 is still copied.
  while (left > 0) {
    const ssize_t n = ::copy_file_range(in, nullptr, writer.nativeHandle(), nullptr, left, 0);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // Not reported as a failure: the read loop carries on from the current offsets and meets any
    // lasting read error itself.
    if (n <= 0) {
      break;
    }
    left -= static_cast<std::uint64_t>(n);
  }
  std::vector<char> buffer(1 << 16);
  for (;;) {
    const ssize_t n = ::read(in, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) {
      continue;
    }
    if (n < 0) {
      const int err = errno;
      ::close(in);
      return Fail(Describe("cannot read", source, err));
    }
    if (n == 0) {
      break;
    }
    if (!writer.Write(buffer.data(), static_cast<std::size_t>(n))) {
      ::close(in);
      return Fail(writer.error());
    }
  }
  ::close(in);
  if (!writer.Commit(durability)) {
    return Fail(writer.error());
  }
  return Ok();
}

Status SyncFileSystem(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return Fail(Describe("cannot sync", path, errno));
  }
  const int rc = ::syncfs(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (rc != 0) {
    return Fail(Describe("cannot sync", path, rc));
  }
  return Ok();
}

std::optional<std::uint64_t> FreeSpace(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path probe = path;
  // Climbs to the nearest existing ancestor: if only "data" exists, "data/a/b" becomes "data/a"
  // and then "data". A relative path with no existing part ends up empty and is probed as "."; a
  // root is its own parent, which ends the climb.
  while (!probe.empty() && !std::filesystem::exists(probe, ec)) {
    if (probe == probe.parent_path()) {
      break;
    }
    probe = probe.parent_path();
  }
  if (probe.empty()) {
    probe = ".";
  }
  const std::filesystem::space_info info = std::filesystem::space(probe, ec);
  if (ec) {
    return std::nullopt;
  }
  return static_cast<std::uint64_t>(info.available);
}

}  // namespace engine
