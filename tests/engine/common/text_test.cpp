/*
 * Runs the text helpers over tables of inputs and expected results, covering hex digits, ASCII
 * letter case, trimming, splitting, line breaks and JSON nesting. Each loop puts the input into
 * the failure message, because the rows of a table share the same expectations. The expected parts
 * are string views onto literals, so they stay valid for the whole test. Many rows sit right at a
 * limit, where an off-by-one error would show.
 */
#include "engine/common/text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace engine::text {
namespace {

using Parts = std::vector<std::string_view>;

TEST(Text, HexDigits) {
  struct Case {
    char c;
    int value;
  };
  // '/' and ':' are the neighbours of the digits, '@' and '`' those just before 'A' and 'a'.
  // '\xC3' is negative where char is signed, which would break a lookup that used it directly as
  // an index.
  const Case cases[] = {{'0', 0},  {'9', 9},  {'a', 10}, {'f', 15},  {'A', 10},
                        {'F', 15}, {'g', -1}, {'G', -1}, {'/', -1},  {':', -1},
                        {'@', -1}, {'`', -1}, {' ', -1}, {'\0', -1}, {'\xC3', -1}};
  for (const Case& c : cases) {
    EXPECT_EQ(HexDigitValue(c.c), c.value) << static_cast<int>(c.c);
    EXPECT_EQ(IsHexDigit(c.c), c.value >= 0) << static_cast<int>(c.c);
  }
}

TEST(Text, LetterCase) {
  EXPECT_EQ(ToLowerAscii('A'), 'a');
  EXPECT_EQ(ToLowerAscii('Z'), 'z');
  EXPECT_EQ(ToLowerAscii('@'), '@');                               // just below 'A'
  EXPECT_EQ(ToLowerAscii('['), '[');                               // just above 'Z'
  EXPECT_EQ(ToLowerAscii("UI/Main-Ä.AB"), "ui/main-\xC3\x84.ab");  // UTF-8 bytes unchanged

  struct Case {
    std::string_view a;
    std::string_view b;
    bool equal;
    bool startsWith;  // a starts with b
  };
  // '@' and '`' differ in just the bit 0x20, as 'A' and 'a' do, and so do the last bytes of the
  // two UTF-8 letters. A comparison that ignored that bit without checking for a letter would
  // wrongly call these pairs equal.
  const Case cases[] = {
      {"Content-Length", "content-length", true, true},
      {"HTTP://x", "http://", false, true},
      {"http", "http://", false, false},  // shorter than the prefix
      {"", "", true, true},
      {"abc", "abd", false, false},
      {"@", "`", false, false},                // neighbours of the letters do not fold
      {"\xC3\x84", "\xC3\xA4", false, false},  // no case folding beyond ASCII
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EqualsIgnoreCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
    // Equality must hold in both directions; the prefix test has a direction, so it is checked one
    // way.
    EXPECT_EQ(EqualsIgnoreCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    EXPECT_EQ(StartsWithIgnoreCase(c.a, c.b), c.startsWith) << c.a << " / " << c.b;
  }
}

TEST(Text, Trimming) {
  struct Case {
    std::string_view text;
    std::string_view chars;
    std::string_view start;
    std::string_view end;
    std::string_view both;
  };
  // The characters to trim form a set, not a sequence: "\r\n " removes the leading "\r\n " and
  // also the trailing " \r\n", while the space inside "200 OK" stays.
  const Case cases[] = {
      {" \t1.2\r\n", kWhitespace, "1.2\r\n", " \t1.2", "1.2"},
      {"\v\fx y\f", kWhitespace, "x y\f", "\v\fx y", "x y"},
      {"   ", kWhitespace, "", "", ""},
      {"", kWhitespace, "", "", ""},
      {"\r\n 200 OK \r\n", "\r\n ", "200 OK \r\n", "\r\n 200 OK", "200 OK"},
      {" a ", "", " a ", " a ", " a "},  // nothing to trim
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimStart(c.text, c.chars), c.start) << c.text;
    EXPECT_EQ(TrimEnd(c.text, c.chars), c.end) << c.text;
    EXPECT_EQ(Trim(c.text, c.chars), c.both) << c.text;
  }
  EXPECT_EQ(Trim(" x "), "x");  // white space by default
}

TEST(Text, Splitting) {
  struct Case {
    std::string_view text;
    SplitRule rule;
    Parts parts;
  };
  // Separators are a set too, so "_-" splits at either character. With empty parts kept, n
  // separators give n + 1 parts: the four commas of "a,b,,c," give five, and empty text gives one.
  // Trimming comes before empty parts are dropped, which is why the " " in "a, ,b" disappears.
  const Case cases[] = {
      {"a,b,,c,", {.separators = ","}, {"a", "b", "", "c", ""}},
      {"", {.separators = ","}, {""}},
      {"no separator", {.separators = ","}, {"no separator"}},
      {"x\r\ny\n", {.separators = "\n"}, {"x\r", "y", ""}},
      {"zh_Hant-TW", {.separators = "_-"}, {"zh", "Hant", "TW"}},
      {"a,,b,", {.separators = ",", .keepEmpty = false}, {"a", "b"}},
      {"", {.separators = ",", .keepEmpty = false}, {}},
      {" 1 . 2 .3", {.separators = ".", .trim = kWhitespace}, {"1", "2", "3"}},
      {"a, ,b", {.separators = ",", .keepEmpty = false, .trim = " "}, {"a", "b"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Split(c.text, c.rule), c.parts) << c.text;
  }
}

TEST(Text, Lines) {
  struct Case {
    std::string_view text;
    Parts lines;
  };
  // A break ends a line and does not open another, so "\n" is one empty line and empty text has
  // none. Split differs: its "x\r\ny\n" row ends with an extra empty part.
  const Case cases[] = {
      {"a|1|2\r\nb|3|4\rc|5|6\n\nd\n", {"a|1|2", "b|3|4", "c|5|6", "", "d"}},
      {"no break", {"no break"}},
      {"", {}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\r\r\nb", {"a", "", "b"}},  // a lone "\r" before a "\r\n" ends a line of its own
      {"a\n\rb", {"a", "", "b"}},    // "\n\r" is two breaks
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitLines(c.text), c.lines) << c.text;
  }
}

}  // namespace
}  // namespace engine::text

TEST(Text, JsonNesting) {
  // The result is the deepest level reached, not the number of brackets: the fourth row goes
  // through object, array, object and array.
  const struct {
    std::string text;
    std::size_t depth;
  } cases[] = {
      {"", 0},
      {"1", 0},
      {"[]", 1},
      {R"({"a": [1, {"b": []}]})", 4},
      {R"(["[[[", "\"[[", {}])", 2},  // brackets inside strings, escaped quotes
      {"]]]][", 1},                   // stray closers do not go below zero
      {std::string(100000, '['), 100000},
  };
  // The cut keeps a failure of the last row from printing 100000 brackets.
  for (const auto& c : cases) {
    EXPECT_EQ(engine::text::JsonNestingDepth(c.text), c.depth) << c.text.substr(0, 40);
  }
  // The limit itself is still allowed and one level more is too deep.
  EXPECT_FALSE(engine::text::JsonTooDeep(std::string(engine::text::kMaxJsonNesting, '[')));
  EXPECT_TRUE(engine::text::JsonTooDeep(std::string(engine::text::kMaxJsonNesting + 1, '[')));
}
