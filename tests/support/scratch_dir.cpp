/*
 * Gives tests a folder of their own and helpers to fill and inspect it. The ScratchDir constructor
 * builds a name with TestName and creates the folder, Write goes through WriteRaw, and the
 * destructor deletes the tree. The listing functions sort their names, since directory iteration
 * has no fixed order.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace morna_test {

namespace {

// The running test as "Suite-Name" (parameterised names lose their slashes), or "notest".
std::string TestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // No test is running, as in suite-wide set-up.
  if (info == nullptr) {
    return "notest";
  }
  std::string name = std::string(info->test_suite_name()) + "-" + info->name();
  // A slash would split the name into nested folders: Sizes/Fit-Grows/0 becomes Sizes_Fit-Grows_0.
  std::replace(name.begin(), name.end(), '/', '_');
  return name;
}

}  // namespace

ScratchDir::ScratchDir() {
  static std::atomic<int> counter{0};
  m_Path =
      std::filesystem::temp_directory_path() /
      ("morna-" + TestName() + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
  // Process ids are reused, so a killed run may have left a folder of this name.
  std::filesystem::remove_all(m_Path);
  std::filesystem::create_directories(m_Path);
}

ScratchDir::~ScratchDir() {
  // With an error code, a failed removal does not throw out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(m_Path, ec);
}

std::string ScratchDir::Write(std::string_view relative, std::string_view bytes) const {
  // An absolute `relative` would replace m_Path here, so pass a relative one.
  const std::filesystem::path p = m_Path / relative;
  WriteRaw(p, bytes);
  return p.string();
}

std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteRaw(const std::filesystem::path& path, std::string_view text) {
  if (path.has_parent_path()) {
    std::filesystem::create_directories(path.parent_path());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  // A failed open also leaves the stream failed, so it throws here.
  if (!out) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

std::string Listing(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) {
    out += (out.empty() ? "" : ",") + n;
  }
  return out;
}

std::vector<std::string> ListFiles(const std::filesystem::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  // The recursive iterator below would throw on a missing folder.
  if (!std::filesystem::exists(folder, ec)) {
    return out;
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      out.push_back(std::filesystem::relative(entry.path(), folder).string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace morna_test
