/*
 * Exercises the utility's file helpers on real files in a scratch folder made per test. Text saved
 * by the utility is UTF-16LE and handed over as UTF-8, so raw bytes are checked beside the round
 * trip. Some helpers answer a missing path with an empty string and others throw, and the tests
 * pin down which does which.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "host/util/utility.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

// Reads without any decoding, so the stored encoding shows: 存 is U+5B58 and must appear as bytes
// 58 5B.
std::string RawBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(UtilityFiles, SaveIntoMissingNestedFolderAndReadBack) {
  morna_test::ScratchDir dir;
  const std::string folder = dir.str() + "/a/b/c";
  CUtility::SaveFile("存档 save 😀", folder, "slot1.txt");
  EXPECT_EQ(CUtility::ReadFile(folder + "/slot1.txt"), "存档 save 😀");
  // UTF-16LE without a byte-order mark on disk.
  EXPECT_EQ(RawBytes(folder + "/slot1.txt").substr(0, 4), std::string("\x58\x5B\x63\x68", 4));

  // The new text is shorter than the old, so leftovers of the first save would show up in the
  // read.
  CUtility::SaveFile("second", folder, "slot1.txt");
  EXPECT_EQ(CUtility::ReadFile(folder + "/slot1.txt"), "second");
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder),
                          std::filesystem::directory_iterator()),
            1);
}

TEST(UtilityFiles, ReadFileEdgeCases) {
  morna_test::ScratchDir dir;
  EXPECT_EQ(CUtility::ReadFile(dir.str() + "/missing.txt"), "");
  // A byte-order mark written by another tool is skipped.
  EXPECT_EQ(CUtility::ReadFile(dir.Write("bom.txt", std::string("\xFF\xFE\x41\x00", 4))), "A");
  // Three bytes can't be split into 16-bit units, so this is an error, unlike the missing file
  // above.
  EXPECT_THROW(CUtility::ReadFile(dir.Write("odd.txt", "abc")), UtilityError);
}

TEST(UtilityFiles, SaveFileFailsWhereTheFolderCannotBeMade) {
  morna_test::ScratchDir dir;
  // A regular file stands where a parent folder is needed, which blocks creation whatever the
  // user's permissions.
  const std::string blocker = dir.Write("blocker", "x");
  try {
    CUtility::SaveFile("text", blocker + "/sub", "f.txt");
    FAIL() << "a file in the way of the folder must fail";
  } catch (const UtilityError& e) {
    EXPECT_THAT(e.what(), StartsWith("SaveFile() fail, error:"));
  }
}

TEST(UtilityFiles, LuaFileNamesOfOneFolder) {
  morna_test::ScratchDir dir;
  dir.Write("scripts/a.lua", "");
  dir.Write("scripts/b.txt", "");
  dir.Write("scripts/sub/c.lua", "");
  // Every name is followed by a comma, the last one too, and subfolders are not entered.
  EXPECT_EQ(CUtility::ReadFilesNameByPath(dir.str() + "/scripts"), "a.lua,");

  dir.Write("scripts/z.lua", "");
  dir.Write("scripts/m.lua.bak", "");
  std::filesystem::create_directories(dir.path() / "scripts/folder.lua");
  // The backup fails on its extension and "folder.lua" because it is a directory.
  EXPECT_EQ(CUtility::ReadFilesNameByPath(dir.str() + "/scripts"), "a.lua,z.lua,");

  EXPECT_EQ(CUtility::ReadFilesNameByPath(dir.str() + "/missing"), "");
  dir.Write("empty/readme.md", "");
  EXPECT_EQ(CUtility::ReadFilesNameByPath(dir.str() + "/empty"), "");
}

TEST(UtilityFiles, LengthOfFile) {
  morna_test::ScratchDir dir;
  EXPECT_EQ(CUtility::LenOfFile(dir.Write("five.bin", "12345")), 5);
  EXPECT_EQ(CUtility::LenOfFile(dir.Write("zero.bin", "")), 0);
  try {
    CUtility::LenOfFile(dir.str() + "/missing.bin");
    FAIL() << "a missing file must fail";
  } catch (const UtilityError& e) {
    EXPECT_THAT(e.what(), StartsWith("LenOfFile() fail, error:"));
    EXPECT_THAT(e.what(), HasSubstr("missing.bin"));
  }
}

TEST(UtilityFiles, LocalVersionFromTheBundleRoot) {
  engine::Context context;
  morna_test::ScratchDir dir;
  engine::Application::setPersistentDataPath(dir.str());
  // Here a missing file throws. The failure isn't remembered: the same call succeeds once the file
  // exists.
  EXPECT_THROW(CUtility::GetLocalVersion(), UtilityError);
  dir.Write("morna/version.txt", "1.2.0.3\n");
  // The file holds plain 8-bit text, not the UTF-16 that SaveFile writes, and its final newline is
  // kept for the caller.
  EXPECT_EQ(CUtility::GetLocalVersion(), "1.2.0.3\n");
}

}  // namespace
}  // namespace host
