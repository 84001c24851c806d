// The shared JSON reader: where a syntax error is, the nesting limit, and the scan for keys
// an object gives twice.
#include "engine/common/json_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/common/text.h"

namespace {

using engine::json_text::DuplicateKey;
using engine::json_text::FindDuplicateKeys;
using engine::json_text::Parse;

TEST(JsonTextTest, ErrorsSayWhereAndValuesParse) {
  const struct {
    std::string text;
    const char* error;  // "" for text that parses
  } cases[] = {
      {"{\"a\": [1, 2]}", ""},
      {"{\n  \"a\": 1\n  \"b\": 2\n}", "parse error at line 3, column 5"},
      {"", "parse error at line 1, column 1"},
      {"[1e999]", "number overflow"},
      {std::string(300, '[') + std::string(300, ']'), "nested deeper than 256 levels"},
  };
  for (const auto& c : cases) {
    const auto parsed = Parse(c.text);
    EXPECT_EQ(parsed.ok(), std::string(c.error).empty()) << c.text;
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << c.text << ": " << parsed.error();
  }
}

TEST(JsonTextTest, DuplicateKeysAreFoundPerObjectWithTheirLines) {
  const std::string text =
      "{\"bundles\": {\n"
      "  \"a\": {\"assets\": [\"a\", \"a\"]},\n"  // array values are no keys
      "  \"b\": {\"a\": 1, \"x\": \"a\"},\n"      // another object's "a", a value "a"
      "  \"a\\\"q\": 1,\n"                        // escaped quotes stay inside the key
      "  \"a\": {}\n"
      "}, \"bundles\": 2}";
  const std::vector<DuplicateKey> found = FindDuplicateKeys(text);
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[0].key, "a");
  EXPECT_EQ(found[0].firstLine, 2u);
  EXPECT_EQ(found[0].secondLine, 5u);
  EXPECT_EQ(found[1].key, "bundles");
  EXPECT_EQ(found[1].firstLine, 1u);
  EXPECT_EQ(found[1].secondLine, 6u);
  EXPECT_TRUE(FindDuplicateKeys("{\"a\": {\"a\": {\"a\": 1}}}").empty());
}

TEST(JsonTextTest, FoldCaseMergesLettersBeyondAscii) {
  const struct {
    const char* a;
    const char* b;
    bool same;
  } cases[] = {
      {"UI", "ui", true},
      {"\xC3\x84", "\xC3\xA4", true},                  // Ä ä
      {"\xC5\x81\xC3\x93", "\xC5\x82\xC3\xB3", true},  // ŁÓ łó
      {"\xCE\xA3", "\xCF\x83", true},                  // Σ σ
      {"\xD0\x96", "\xD0\xB6", true},                  // Ж ж
      {"\xC3\x97", "\xC3\xB7", false},                 // × ÷ are no letters
      {"\xC3", "\xE3", false},                         // broken UTF-8 stays as it is
  };
  for (const auto& c : cases) {
    EXPECT_EQ(engine::text::FoldCase(c.a) == engine::text::FoldCase(c.b), c.same)
        << c.a << " / " << c.b;
  }
}

}  // namespace
