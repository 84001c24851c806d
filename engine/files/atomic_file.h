// Whole-file replacement that a crash cannot tear: the new content goes to a temporary file in
// the target's folder, is flushed, and is then renamed over the target, so anyone looking (a
// later start after the process was killed, say) finds either the old file or the new one,
// never part of one. Web requests that stream to a file and the hot-update sequence use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "engine/common/result.h"

namespace engine {

// How hard a commit pushes the data towards the disk.
enum class Durability {
  // Flushed to the operating system before the rename: survives the process being killed.
  Process,
  // Also synced to the disk (file and folder) before and after the rename: survives a power
  // cut as well. Costs a disk round trip per file.
  Disk,
};

class AtomicFileWriter {
 public:
  AtomicFileWriter() = default;
  ~AtomicFileWriter();  // an open writer that was not committed is aborted
  AtomicFileWriter(const AtomicFileWriter&) = delete;
  AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

  // Creates the temporary file next to `target` (whose folder must exist). A failure says why
  // (and error() keeps saying it).
  Status Open(const std::filesystem::path& target);
  Status Write(const void* data, std::size_t size);
  Status Write(std::string_view bytes) { return Write(bytes.data(), bytes.size()); }
  // Flushes, closes and renames the temporary file over the target. On failure the target is
  // unchanged and the temporary file removed.
  Status Commit(Durability durability = Durability::Disk);
  // Drops the temporary file; the target is unchanged. Safe to repeat.
  void Abort();

  bool isOpen() const { return m_Fd >= 0; }
  // The temporary file's descriptor while open (for kernel-side copies), else -1.
  int nativeHandle() const { return m_Fd; }
  std::uint64_t bytesWritten() const { return m_Written; }
  const std::filesystem::path& target() const { return m_Target; }
  const std::filesystem::path& temporaryPath() const { return m_Temp; }
  // Why the last call failed ("cannot write PATH: No space left on device").
  const std::string& error() const { return m_Error; }

 private:
  // Records the failure in error() and returns it.
  Status Failed(std::string message);
  // The same, and drops the temporary file.
  Status FailedAndAborted(std::string_view what, const std::filesystem::path& path, int err);

  std::filesystem::path m_Target;
  std::filesystem::path m_Temp;
  int m_Fd = -1;
  std::uint64_t m_Written = 0;
  std::string m_Error;
};

// Replaces `target` with `bytes`. On failure the target is unchanged.
Status WriteFileAtomically(const std::filesystem::path& target, std::string_view bytes,
                           Durability durability = Durability::Disk);

// Replaces `target` with a copy of `source`.
Status CopyFileAtomically(const std::filesystem::path& source, const std::filesystem::path& target,
                          Durability durability = Durability::Disk);

// Writes everything the operating system still holds for the file system of `path` to the
// disk (one call for many files written with Durability::Process).
Status SyncFileSystem(const std::filesystem::path& path);

// Space free for an unprivileged writer on the file system of `path` (its nearest existing
// folder); nothing when it cannot be found out.
std::optional<std::uint64_t> FreeSpace(const std::filesystem::path& path);

}  // namespace engine
