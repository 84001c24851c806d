// ScratchDir: a fresh, empty folder under the system temporary folder for one test, removed
// with everything in it when it ends. The name holds the running test's name, the process id
// and a counter, so parallel test processes and several folders in one test never meet.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace morna_test {

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::filesystem::path& path() const { return m_Path; }
  std::string str() const { return m_Path.string(); }
  std::filesystem::path operator/(std::string_view name) const { return m_Path / name; }

  // Writes `bytes` to `relative` (its folders made) and returns the full path.
  std::string Write(std::string_view relative, std::string_view bytes) const;

 private:
  std::filesystem::path m_Path;
};

// Whole-file helpers for test data. ReadAll gives "" for a missing file (the test checks what
// it reads); WriteRaw makes the folders and throws if the file cannot be written.
std::string ReadAll(const std::filesystem::path& path);
void WriteRaw(const std::filesystem::path& path, std::string_view text);
// The names directly in a folder, sorted, joined by ",".
std::string Listing(const std::filesystem::path& folder);
// Every regular file below `folder` (none if it is missing), relative to it, sorted.
std::vector<std::string> ListFiles(const std::filesystem::path& folder);

}  // namespace morna_test
