#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/util/utility.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

constexpr const char* kEmptyMd5 = "d41d8cd98f00b204e9800998ecf8427e";

TEST(UtilityMd5, MatchesTheRfc1321TestValues) {
  EXPECT_EQ(CUtility::Md5(""), kEmptyMd5);
  EXPECT_EQ(CUtility::Md5("abc"), "900150983cd24fb0d6963f7d28e17f72");
  EXPECT_EQ(CUtility::Md5("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
  // The UTF-8 bytes are hashed: "中" is E4 B8 AD.
  EXPECT_EQ(CUtility::Md5("中"), CUtility::Md5("\xE4\xB8\xAD"));
}

TEST(UtilityMd5, FileHashOfEmptyAndNonEmptyFiles) {
  morna_test::ScratchDir dir;
  EXPECT_EQ(CUtility::Md5file(dir.Write("empty.bin", "")), kEmptyMd5);
  // Larger than one read chunk, so the hash spans several reads.
  std::string big(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) {
    big[i] = static_cast<char>(i * 31 + 7);
  }
  EXPECT_EQ(CUtility::Md5file(dir.Write("big.bin", big)), CUtility::Md5(big));
}

TEST(UtilityMd5, FileFailuresCarryTheReason) {
  morna_test::ScratchDir dir;
  const std::string missing = dir.str() + "/missing.bin";
  try {
    CUtility::Md5file(missing);
    FAIL() << "a missing file must fail";
  } catch (const UtilityError& e) {
    EXPECT_THAT(e.what(), StartsWith("md5file() fail, error:"));
    EXPECT_THAT(e.what(), HasSubstr(missing));
    EXPECT_THAT(e.what(), HasSubstr("No such file or directory"));
  }
  EXPECT_THROW(CUtility::Md5file(dir.str()), UtilityError);  // a folder cannot be read
}

}  // namespace
}  // namespace host
