// Small text helpers shared by every folder: hexadecimal digits, ASCII letter case, trimming
// and splitting. All of them work on bytes: only the ASCII letters A-Z and a-z change case, and
// any other byte (UTF-8 included) is left as it is.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine::text {

// The value 0-15 of a hexadecimal digit of either case, or -1 for any other character.
int HexDigitValue(char c) noexcept;
bool IsHexDigit(char c) noexcept;

char ToLowerAscii(char c) noexcept;
std::string ToLowerAscii(std::string_view text);
bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept;
bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept;

// A key for comparing names without regard to letter case beyond ASCII too: UTF-8 letters of
// Latin-1, Latin Extended-A, Greek and Cyrillic are folded to lower case ("Ä" and "ä" give one
// key), ASCII as ToLowerAscii does; other bytes (and malformed UTF-8) stay as they are. Not a
// full Unicode case folding: enough to catch names that a case-blind file system would merge.
std::string FoldCase(std::string_view text);

// Space, tab, carriage return, line feed, vertical tab and form feed.
inline constexpr std::string_view kWhitespace = " \t\r\n\v\f";

// The text without the given characters at its start, its end, or both.
std::string_view TrimStart(std::string_view text, std::string_view chars = kWhitespace) noexcept;
std::string_view TrimEnd(std::string_view text, std::string_view chars = kWhitespace) noexcept;
std::string_view Trim(std::string_view text, std::string_view chars = kWhitespace) noexcept;

// How Split cuts a text. Formats fix their own rule, so every caller spells it out.
struct SplitRule {
  // Each of these characters ends a part.
  std::string_view separators;
  // Keep empty parts: "a,,b" gives three parts and a final separator a last empty one. Without
  // it, empty parts (after trimming) are dropped.
  bool keepEmpty = true;
  // Characters trimmed off both ends of every part ("" trims nothing).
  std::string_view trim = {};
};
// The parts of `text`; with keepEmpty an empty text is one empty part.
std::vector<std::string_view> Split(std::string_view text, const SplitRule& rule);

// The lines of a text as a line reader gives them: separated by "\n", "\r\n" or "\r", with no
// empty last line for a final line break (an empty text has no lines).
std::vector<std::string_view> SplitLines(std::string_view text);

// The deepest nesting of arrays and objects in a JSON text ("[[1]]" is 2; brackets inside
// strings do not count). The JSON readers refuse a text nested deeper than kMaxJsonNesting:
// parsing copes with any depth, but copying, printing and comparing a parsed value recurse once
// per level, so a small hostile file of brackets would overflow the stack.
inline constexpr std::size_t kMaxJsonNesting = 256;
std::size_t JsonNestingDepth(std::string_view text) noexcept;
// JsonNestingDepth(text) > kMaxJsonNesting.
bool JsonTooDeep(std::string_view text) noexcept;

}  // namespace engine::text
