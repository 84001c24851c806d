/*
 * Checks that atomic writes and copies show a target either with its old content or with the
 * complete new one. A writer goes through Open and Write, and the target keeps its old bytes if
 * Abort or the destructor ends it without a commit. The one-call functions are tested at both
 * durability levels. Counting the folder's entries after successes and failures shows that no
 * temporary file stays behind.
 */
#include "engine/files/atomic_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

using morna_test::ReadAll;
using morna_test::WriteRaw;

// Everything in `folder` but the files the test expects: no temporary file may be left.
std::size_t EntryCount(const fs::path& folder) {
  std::size_t n = 0;
  // The iterator does not descend, so a subfolder counts as one entry whatever it holds.
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) {
    ++n;
  }
  return n;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  // Must stay above m_Dir, which is initialised from it: members are constructed in the order of
  // their declaration.
  morna_test::ScratchDir m_Scratch;
  fs::path m_Dir = m_Scratch.path();
};

TEST_F(AtomicFileTest, CommitReplacesAndAbortKeepsTheOldFile) {
  const fs::path target = m_Dir / "files.txt";
  WriteRaw(target, "old");

  AtomicFileWriter aborted;
  ASSERT_TRUE(aborted.Open(target));
  ASSERT_TRUE(aborted.Write("half of the new"));
  EXPECT_EQ(ReadAll(target), "old");  // nothing visible before the commit
  aborted.Abort();
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(EntryCount(m_Dir), 1u);

  {
    AtomicFileWriter dropped;  // destroyed without a commit: aborted
    ASSERT_TRUE(dropped.Open(target));
    ASSERT_TRUE(dropped.Write("never"));
  }
  EXPECT_EQ(ReadAll(target), "old");
  EXPECT_EQ(EntryCount(m_Dir), 1u);

  for (Durability d : {Durability::Process, Durability::Disk}) {
    // Writing "new" first gives the next write something to replace in both rounds; otherwise the
    // second round could pass on bytes left by the first.
    EXPECT_EQ(WriteFileAtomically(target, "new").error(), "");
    // The length is given because the text holds a zero byte, where a plain C string would end: 3
    // + 1 + 5 = 9.
    EXPECT_EQ(WriteFileAtomically(target, std::string("new\0bytes", 9), d).error(), "");
    EXPECT_EQ(ReadAll(target), std::string("new\0bytes", 9));
  }
  EXPECT_EQ(EntryCount(m_Dir), 1u);
  // A temporary file created with private permissions would keep them through a rename, so the
  // finished file is checked for being readable by others.
  EXPECT_EQ(fs::status(target).permissions() & fs::perms::others_read, fs::perms::others_read);
}

TEST_F(AtomicFileTest, FailuresNameThePathAndChangeNothing) {
  // The folder is missing: nothing is created.
  const std::string missing = WriteFileAtomically(m_Dir / "no" / "x.txt", "x").error();
  EXPECT_NE(missing.find("no/x.txt"), std::string::npos) << missing;
  EXPECT_FALSE(fs::exists(m_Dir / "no"));

  // The target is a folder: the rename is refused and the folder stays.
  fs::create_directories(m_Dir / "dir" / "inside");
  EXPECT_NE(WriteFileAtomically(m_Dir / "dir", "x").error(), "");
  EXPECT_TRUE(fs::is_directory(m_Dir / "dir" / "inside"));
  // The one entry is "dir" itself; the refused rename left no temporary file next to it.
  EXPECT_EQ(EntryCount(m_Dir), 1u);

  // A missing source leaves the target as it was.
  WriteRaw(m_Dir / "keep.bin", "kept");
  EXPECT_NE(CopyFileAtomically(m_Dir / "absent.bin", m_Dir / "keep.bin").error(), "");
  EXPECT_EQ(ReadAll(m_Dir / "keep.bin"), "kept");
}

TEST_F(AtomicFileTest, CopyReplacesWithTheWholeSource) {
  // 307207 bytes is no multiple of a usual block size, so the last block is a partial one. The
  // pattern repeats every 251 bytes and does not line up with such blocks, so a lost or swapped
  // block changes the content.
  std::string big(300 * 1024 + 7, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) {
    big[i] = static_cast<char>(i * 31 % 251);
  }
  WriteRaw(m_Dir / "src.bin", big);
  WriteRaw(m_Dir / "dst.bin", "previous content that is longer than nothing");
  for (Durability d : {Durability::Process, Durability::Disk}) {
    EXPECT_EQ(CopyFileAtomically(m_Dir / "src.bin", m_Dir / "dst.bin", d).error(), "");
    EXPECT_EQ(ReadAll(m_Dir / "dst.bin"), big);
  }
  EXPECT_EQ(CopyFileAtomically(m_Dir / "src.bin", m_Dir / "empty-src-copy.bin").error(), "");
  // Source, replaced target and the new copy make three.
  EXPECT_EQ(EntryCount(m_Dir), 3u);
  EXPECT_EQ(SyncFileSystem(m_Dir).error(), "");
  // The path does not exist, yet an answer is expected.
  EXPECT_TRUE(FreeSpace(m_Dir / "not" / "yet" / "there").has_value());
}

}  // namespace
}  // namespace engine
