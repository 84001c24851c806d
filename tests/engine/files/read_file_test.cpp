#include "engine/files/read_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

// Every way a whole-file read can end: the bytes as they are, or an error result naming the
// path (never an exception, whatever stands in the file's place).
TEST(ReadWholeFile, GivesTheBytesOrAnErrorNamingThePath) {
  morna_test::ScratchDir dir;
  const std::string binary("a\0b\r\n\xff", 6);
  morna_test::WriteRaw(dir / "binary.bin", binary);
  morna_test::WriteRaw(dir / "empty.txt", "");
  std::filesystem::create_directories(dir / "folder.txt");

  const struct {
    const char* name;
    const char* bytes;  // nullptr: the read fails
    const char* error;  // part of the error text
  } cases[] = {
      {"empty.txt", "", ""},
      {"missing.txt", nullptr, "cannot open"},
      {"folder.txt", nullptr, "cannot read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<std::string> read = ReadWholeFile(dir / c.name);
    if (c.bytes != nullptr) {
      ASSERT_TRUE(read.ok()) << read.error();
      EXPECT_EQ(*read, c.bytes);
    } else {
      ASSERT_FALSE(read.ok());
      EXPECT_NE(read.error().find(c.error), std::string::npos) << read.error();
      EXPECT_NE(read.error().find(c.name), std::string::npos) << read.error();
    }
  }
  const Result<std::string> read = ReadWholeFile(dir / "binary.bin");
  ASSERT_TRUE(read.ok());
  EXPECT_EQ(*read, binary);
}

}  // namespace
}  // namespace engine
