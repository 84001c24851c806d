// Extraction of the packed files into the bundle root.
#include <gtest/gtest.h>
#include <zip.h>

#include "tests/host/prepare/transfer_fixture.h"

namespace host::testing {
namespace {

using engine::LogLevel;

class ExtractionTest : public TransferTest {
 protected:
  // n packed files lua/f0.lua ... plus their list and the version file.
  void PackFiles(int n, const std::string& extraLines = "") {
    std::string list;
    for (int i = 0; i < n; ++i) {
      const std::string name = "lua/f" + std::to_string(i) + ".lua";
      morna_test::WriteRaw(Content() / name, "file " + std::to_string(i));
      list += name + "|md5|" + std::to_string(6 + (i >= 10)) + "\n";
    }
    morna_test::WriteRaw(Content() / "files.txt", list + extraLines);
    morna_test::WriteRaw(Content() / "version.txt", "1.2.0.3");
  }
  std::size_t CopiedCount() const {
    return std::filesystem::exists(Root() / "lua") ? FilesBelow(Root() / "lua").size() : 0;
  }
};

TEST_F(ExtractionTest, ThirtyOneFilesInBatchesOfFifteen) {
  PackFiles(31);
  morna_test::WriteRaw(Root() / "stale.bundle", "from an older version");

  m_Transfer->CheckExtractResource();
  // The first batch copies at once; each copy counts at the end of its frame, and the
  // fifteenth count starts the next batch.
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"start:31"}));
  EXPECT_EQ(CopiedCount(), 15u);
  EXPECT_FALSE(std::filesystem::exists(Root() / "stale.bundle"));  // the root was emptied
  engine::Runtime::Step(1.0 / 60.0);
  EXPECT_EQ(CopiedCount(), 30u);
  EXPECT_EQ(m_Transfer->curCopyFileCount(), 15);
  engine::Runtime::Step(1.0 / 60.0);
  EXPECT_EQ(CopiedCount(), 31u);
  EXPECT_EQ(m_Transfer->curCopyFileCount(), 30);
  EXPECT_EQ(m_Steps.events.size(), 1u);
  engine::Runtime::Step(1.0 / 60.0);
  EXPECT_EQ(m_Transfer->curCopyFileCount(), 31);
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"start:31", "end"}));

  EXPECT_EQ(morna_test::ReadAll(Root() / "lua" / "f30.lua"), "file 30");
  EXPECT_EQ(morna_test::ReadAll(Root() / "version.txt"), "1.2.0.3");
  EXPECT_EQ(engine::Prefs::GetString("shouldCopyPersistent"), "1.2.0");
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 0u);
  EXPECT_EQ(FilesBelow(Root()).size(), 33u);  // no temporary file left behind

  // The next start finds everything in place and skips the extraction.
  EXPECT_TRUE(m_Transfer->IsExtracted());
  m_Steps.events.clear();
  m_Transfer->CheckExtractResource();
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"skipped"}));

  // A new application version extracts again.
  m_Paths.appVersion = "1.3.0";
  MakeTransfer();
  EXPECT_FALSE(m_Transfer->IsExtracted());
}

TEST_F(ExtractionTest, FailedCopiesAreCountedAndRepeatedAtTheNextStart) {
  PackFiles(3, "lua/missing.lua|md5|1\n../escape.txt|md5|1\n/abs.txt|md5|1\n");
  morna_test::WriteRaw(Content() / ".." / "escape.txt", "outside the content");
  m_Transfer->CheckExtractResource();
  ASSERT_TRUE(StepUntil([&] { return m_Steps.events.size() == 2; }));
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"start:6", "extraction failed"}));
  EXPECT_EQ(m_Transfer->failedCopyCount(), 3);
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 5u);  // three files, the summary and the room needed
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "the extraction needs 16.0 MiB of free space"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "copy file error (../escape.txt)"));
  // Nothing was written outside the bundle root; the good files were copied.
  EXPECT_FALSE(std::filesystem::exists(m_Dir / "W" / "escape.txt"));
  EXPECT_FALSE(std::filesystem::exists(m_Dir / "abs.txt"));
  EXPECT_EQ(CopiedCount(), 3u);
  // Not stored: the next start extracts again.
  EXPECT_FALSE(engine::Prefs::HasKey("shouldCopyPersistent"));
  EXPECT_FALSE(m_Transfer->IsExtracted());
}

TEST_F(ExtractionTest, EmptyOrMissingPackedListEndsAtOnce) {
  const struct {
    const char* name;
    bool listExists;
    bool stored;
    const char* ending;  // a packed list that cannot be copied is a failed extraction
  } cases[] = {{"empty list", true, true, "end"}, {"no list", false, false, "extraction failed"}};
  for (const auto& c : cases) {
    std::filesystem::remove_all(m_Dir / "D");
    engine::Prefs::DeleteAll();
    m_Steps.events.clear();
    if (c.listExists) {
      morna_test::WriteRaw(Content() / "files.txt", "");
    }
    morna_test::WriteRaw(Content() / "version.txt", "1.2.0.3");
    m_Transfer->CheckExtractResource();
    EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"start:0", c.ending})) << c.name;
    EXPECT_EQ(engine::Prefs::HasKey("shouldCopyPersistent"), c.stored) << c.name;
  }
}

TEST_F(ExtractionTest, AndroidReadsThePackageThroughWebRequests) {
  // The packed content is a zip (an APK) with the files under assets/.
  const auto apk = m_Dir / "D" / "base.apk";
  std::filesystem::create_directories(apk.parent_path());
  int error = 0;
  zip_t* zip = zip_open(apk.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  ASSERT_NE(zip, nullptr);
  std::vector<std::string> contents;
  std::string list;
  for (int i = 0; i < 20; ++i) {
    list += "lua/f" + std::to_string(i) + ".lua|md5|1\n";
    contents.push_back("android " + std::to_string(i));
  }
  list += "lua/absent.lua|md5|1\n";
  contents.push_back(list);
  contents.push_back("1.2.0.3");
  for (int i = 0; i < 22; ++i) {
    const std::string name = i < 20    ? "assets/lua/f" + std::to_string(i) + ".lua"
                             : i == 20 ? "assets/files.txt"
                                       : "assets/version.txt";
    zip_source_t* src = zip_source_buffer(zip, contents[i].data(), contents[i].size(), 0);
    ASSERT_GE(zip_file_add(zip, name.c_str(), src, ZIP_FL_OVERWRITE), 0);
  }
  ASSERT_EQ(zip_close(zip), 0);

  m_Paths.platform = engine::Platform::Android;
  m_Paths.contentPath = "jar:file://" + apk.string() + "!/assets/";
  MakeTransfer();
  m_Transfer->CheckExtractResource();
  ASSERT_TRUE(StepUntil([&] { return m_Steps.events.size() == 2; }));
  EXPECT_EQ(m_Steps.events, (std::vector<std::string>{"start:21", "extraction failed"}));
  EXPECT_EQ(morna_test::ReadAll(Root() / "lua" / "f19.lua"), "android 19");
  EXPECT_EQ(morna_test::ReadAll(Root() / "version.txt"), "1.2.0.3");
  // The entry the package lacks is an error, not an empty file.
  EXPECT_FALSE(std::filesystem::exists(Root() / "lua" / "absent.lua"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "copy file error (lua/absent.lua)"));
  EXPECT_FALSE(engine::Prefs::HasKey("shouldCopyPersistent"));
}

}  // namespace
}  // namespace host::testing
