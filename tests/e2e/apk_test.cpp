// An Android application package as the game: the real morna runs it with --platform android,
// reading the packed content from inside the package.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Zips the sample game the way an Android build lays it out: the packed content under assets/,
// everything else at the top.
bool MakePackage(const fs::path& game, const fs::path& package) {
  int error = 0;
  zip_t* archive = zip_open(package.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    return false;
  }
  for (const auto& entry : fs::recursive_directory_iterator(game)) {
    if (!entry.is_regular_file() || entry.path().filename() == ".stamp") {
      continue;
    }
    std::string name = fs::relative(entry.path(), game).generic_string();
    if (name.starts_with("StreamingAssets/")) {
      name = "assets/" + name.substr(16);
    }
    zip_source_t* source = zip_source_file(archive, entry.path().c_str(), 0, -1);
    if (source == nullptr || zip_file_add(archive, name.c_str(), source, ZIP_FL_OVERWRITE) < 0) {
      zip_discard(archive);
      return false;
    }
  }
  return zip_close(archive) == 0;
}

TEST(ApkTest, AnAndroidPackageRunsWithItsPackedContentReadInside) {
  const morna_test::ScratchDir scratch;
  const fs::path root = scratch.path();
  const fs::path package = root / "sample.apk";
  ASSERT_TRUE(MakePackage(std::string(MORNA_BINARY_DIR) + "/game", package));

  const std::string run = std::string(MORNA_BINARY_DIR) + "/morna run " +
                          testsupport::ShellQuote(package.string()) + " --storage " +
                          testsupport::ShellQuote((root / "storage").string()) +
                          " --frames 100 --dt 0.02 --set AD_LINK_SERVICE=http://127.0.0.1:9/x"
                          " --set UPDATE_URL=http://127.0.0.1:9/u.txt";
  auto result = testsupport::RunProcess(run + " --platform android");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.errors.find("info: ui_main says: Hello from the ui_main bundle."),
            std::string::npos)
      << result.errors;
  EXPECT_TRUE(fs::exists(root / "storage" / "morna" / "lua" / "luaMain.lua"));

  auto desktop = testsupport::RunProcess(run);
  EXPECT_NE(desktop.exitCode, 0);
  EXPECT_NE(desktop.errors.find("--platform android"), std::string::npos) << desktop.errors;
}

}  // namespace
