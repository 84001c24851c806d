// FolderLock: an exclusive, advisory lock on a folder that one process holds for as long as the
// lock object lives (flock on a lock file inside the folder). Two game runs on one storage
// folder would race each other's extraction and preference writes; the second one is refused
// with the process id of the first. The kernel drops the lock when the process ends, however it
// ends, so a killed run never leaves the folder locked.
#pragma once

#include <filesystem>
#include <memory>

#include "engine/common/result.h"

namespace engine {

class FolderLock {
 public:
  // The lock file's name inside the locked folder.
  static constexpr const char* kFileName = "morna.lock";

  // Takes the lock on `folder` (which must exist) without waiting. Fails, naming the holder's
  // process id when it is known, if another process holds it.
  static Result<std::unique_ptr<FolderLock>> Acquire(const std::filesystem::path& folder);

  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  const std::filesystem::path& file() const { return m_File; }

 private:
  FolderLock(int fd, std::filesystem::path file) : m_Fd(fd), m_File(std::move(file)) {}

  int m_Fd = -1;
  std::filesystem::path m_File;
};

}  // namespace engine
