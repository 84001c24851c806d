#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "host/util/utility.h"

namespace host {
namespace {

using Bytes = CUtility::Bytes;

TEST(UtilityText, Utf16LeBytesIncludingSurrogatePairs) {
  struct Case {
    const char* text;
    Bytes bytes;
  };
  const Case cases[] = {
      {"", {}},
      {"A", {0x41, 0x00}},
      {"abc", {0x61, 0x00, 0x62, 0x00, 0x63, 0x00}},
      {"é", {0xE9, 0x00}},
      {"中", {0x2D, 0x4E}},
      {"😀", {0x3D, 0xD8, 0x00, 0xDE}},  // U+1F600: surrogates D83D DE00
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CUtility::String2Bytes(c.text), c.bytes) << c.text;
    EXPECT_EQ(CUtility::Bytes2String(c.bytes), c.text) << c.text;
  }
}

TEST(UtilityText, MalformedTextIsRejected) {
  // Invalid UTF-8 going in: a stray continuation byte, a truncated sequence, an overlong "/",
  // an encoded surrogate, a code point above U+10FFFF.
  for (std::string_view bad :
       {"\x80", "a\xE4\xB8", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80"}) {
    EXPECT_THROW(CUtility::String2Bytes(bad), UtilityError);
    EXPECT_THROW(CUtility::String2Base64(bad), UtilityError);
  }
  // Invalid UTF-16LE coming out: an odd byte count, a lone high or low surrogate.
  const Bytes badUtf16[] = {{0x41}, {0x3D, 0xD8}, {0x3D, 0xD8, 0x41, 0x00}, {0x00, 0xDE}};
  for (const Bytes& bad : badUtf16) {
    EXPECT_THROW(CUtility::Bytes2String(bad), UtilityError);
  }
  try {
    CUtility::Bytes2String(Bytes{0x41});
  } catch (const UtilityError& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("Bytes2String() fail, error:"));
  }
}

TEST(UtilityText, BinaryDigits) {
  EXPECT_EQ(CUtility::String2Binary("A"), "0100000100000000");
  EXPECT_EQ(CUtility::String2Binary(""), "");
  EXPECT_EQ(CUtility::String2Binary("😀").size(), 32u);
}

TEST(UtilityText, Base64OfUtf16AndBack) {
  using namespace std::string_view_literals;
  EXPECT_EQ(CUtility::Base642String("QQA="), "A");
  EXPECT_EQ(CUtility::String2Base64("abc"), "YQBiAGMA");
  EXPECT_EQ(CUtility::String2Base64(""), "");
  EXPECT_EQ(CUtility::Base642String(""), "");
  for (std::string_view s : {"a"sv, "ab"sv, "abc"sv, "Hello, world!"sv, "你好，世界"sv, "😀🎮"sv,
                             "mixé中😀"sv, "line\nbreak\0nul"sv}) {
    EXPECT_EQ(CUtility::Base642String(CUtility::String2Base64(s)), s) << s;
  }
}

TEST(UtilityText, InvalidBase64Fails) {
  const char* cases[] = {
      "YQBiAGM",     // length not a multiple of 4
      "YQBi AGMA",   // blank inside
      "YQBiAGMA\n",  // line break
      "YQ=iAGMA",    // "=" before the end
      "=QBiAGMA",    // "=" at the start
      "QQA=QQA=",    // a padded group before the last one
      "YQBiAG*A",    // outside the alphabet
      "QQB=",        // non-zero padding bits (the canonical form of "A" is "QQA=")
      "QQ==",        // valid Base64, but one byte is not UTF-16LE text
  };
  for (const char* c : cases) {
    EXPECT_THROW(CUtility::Base642String(c), UtilityError) << c;
  }
}

}  // namespace
}  // namespace host
