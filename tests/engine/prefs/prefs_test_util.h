// Shared set-up for the preference tests: a private folder per test process and a memory
// log sink.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "engine/prefs/prefs.h"

namespace engine::prefs_test {

namespace fs = std::filesystem;

inline const fs::path& TempDir() {
  struct Dir {
    fs::path path = fs::temp_directory_path() / ("morna_prefs_test_" + std::to_string(::getpid()));
    Dir() {
      fs::remove_all(path);
      fs::create_directories(path);
    }
    ~Dir() {
      std::error_code ec;
      fs::remove_all(path, ec);
    }
  };
  static Dir dir;
  return dir.path;
}

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void WriteFile(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Files in `dir` whose names start with `prefix`.
inline std::vector<fs::path> FilesStartingWith(const fs::path& dir, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (entry.path().filename().string().rfind(prefix, 0) == 0) {
      found.push_back(entry.path());
    }
  }
  return found;
}

class PrefsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Prefs::Close();
    log::ClearSinks();
    log::AddSink(m_log);
  }
  void TearDown() override {
    Prefs::Close();
    log::ResetSinks();
  }

  // A path in a sub-folder of the running test, emptied when the test first asks for one.
  fs::path FreshFile(const std::string& name = "prefs.db") {
    if (m_dir.empty()) {
      m_dir = TempDir() / ::testing::UnitTest::GetInstance()->current_test_info()->name();
      fs::remove_all(m_dir);
      fs::create_directories(m_dir);
    }
    return m_dir / name;
  }

  fs::path m_dir;

  std::shared_ptr<MemorySink> m_log = std::make_shared<MemorySink>();
};

}  // namespace engine::prefs_test
