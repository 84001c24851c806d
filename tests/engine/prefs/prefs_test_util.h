// Shared set-up for the preference tests: a fresh engine context (so a fresh, closed store),
// a scratch folder per test and the log captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/context/context.h"
#include "engine/prefs/prefs.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace engine::prefs_test {

namespace fs = std::filesystem;
using morna_test::ReadAll;
using morna_test::WriteRaw;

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
  // A path in the running test's own folder.
  fs::path FreshFile(const std::string& name = "prefs.db") { return m_Scratch / name; }

  morna_test::LogCapture m_log;
  morna_test::ScratchDir m_Scratch;  // outlives the context, which closes the store
  Context m_Context;
};

}  // namespace engine::prefs_test
