
/*
 * Byte-level text routines that hold no state and report no errors, so malformed input passes
 * through or is counted as it stands. Trimming and splitting return views into the caller's text,
 * which must outlive them. Case-blind comparison lowers one byte at a time through ToLowerAscii,
 * while FoldCase decodes two-byte UTF-8 sequences, maps them with LowerLetter and encodes them
 * again with AppendUtf8.
 */
#include "engine/common/text.h"

#include <algorithm>

namespace engine::text {

int HexDigitValue(char c) noexcept {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

bool IsHexDigit(char c) noexcept {
  return HexDigitValue(c) >= 0;
}

char ToLowerAscii(char c) noexcept {
  // Bytes above 0x7F fail this range test whether char is signed or not, and unlike std::tolower
  // the result does not depend on the locale.
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string ToLowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    c = ToLowerAscii(c);
  }
  return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) noexcept {
  // With equal sizes, a matching prefix is the whole text.
  return a.size() == b.size() && StartsWithIgnoreCase(a, b);
}

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) noexcept {
  if (text.size() < prefix.size()) {
    return false;
  }
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (ToLowerAscii(text[i]) != ToLowerAscii(prefix[i])) {
      return false;
    }
  }
  return true;
}

std::string_view TrimStart(std::string_view text, std::string_view chars) noexcept {
  const std::size_t first = text.find_first_not_of(chars);
  // A text made up of `chars` alone gives a default view, whose data() is null instead of pointing
  // into the text.
  return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

std::string_view TrimEnd(std::string_view text, std::string_view chars) noexcept {
  const std::size_t last = text.find_last_not_of(chars);
  return last == std::string_view::npos ? std::string_view() : text.substr(0, last + 1);
}

std::string_view Trim(std::string_view text, std::string_view chars) noexcept {
  return TrimEnd(TrimStart(text, chars), chars);
}

std::vector<std::string_view> Split(std::string_view text, const SplitRule& rule) {
  std::vector<std::string_view> parts;
  const auto add = [&](std::string_view part) {
    // Trimming comes before the empty test, so a part holding only trimmed characters counts as
    // empty.
    part = Trim(part, rule.trim);
    if (rule.keepEmpty || !part.empty()) {
      parts.push_back(part);
    }
  };
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find_first_of(rule.separators, start);
    if (end == std::string_view::npos) {
      add(text.substr(start));
      return parts;
    }
    add(text.substr(start, end - start));
    // After a final separator start equals text.size(), where substr is still valid and gives the
    // last empty part.
    start = end + 1;
  }
}

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.push_back(text.substr(start));
      break;
    }
    lines.push_back(text.substr(start, end - start));
    // compare stops at the end of the text, so a lone final "\r" is no match and advances by 1. In
    // "a\r\nb" end is 1 and the next line starts at 3.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

namespace {

// The lower-case partner of an upper-case letter of the blocks FoldCase knows; `cp` otherwise.
char32_t LowerLetter(char32_t cp) {
  if ((cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) || (cp >= 0x391 && cp <= 0x3AB && cp != 0x3A2) ||
      (cp >= 0x410 && cp <= 0x42F)) {
    return cp + 0x20;
  }
  if (cp >= 0x400 && cp <= 0x40F) {
    // These capitals sit 0x50 below their lower case: U+0401 gives U+0451.
    return cp + 0x50;
  }
  // Latin Extended-A pairs upper and lower case as even and odd neighbours, except for the
  // stretch U+0139-U+0148 and U+0179-U+017E, where the upper case is odd.
  const bool oddUpper = (cp >= 0x139 && cp <= 0x148) || (cp >= 0x179 && cp <= 0x17E);
  // U+0100 is even outside the odd stretches and gives U+0101; U+0141 is odd inside one and gives
  // U+0142, which itself fails the parity test and stays.
  if (cp >= 0x100 && cp <= 0x17F && cp != 0x130 && cp != 0x131 && cp != 0x138 && cp != 0x149 &&
      cp != 0x17F && (cp % 2 == 1) == oddUpper) {
    return cp + 1;
  }
  return cp;
}

// There is no one-byte form, so FoldCase gives an overlong pair such as C1 81 back unchanged.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
  }
  out += static_cast<char>(0x80 | (cp & 0x3F));
}

}  // namespace

std::string FoldCase(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // Only two-byte sequences hold the letters folded here (U+0080-U+07FF).
    if ((lead & 0xE0) == 0xC0 && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) {
      // "Ä" is C3 84: 3 << 6 | 4 is U+00C4, which folds to U+00E4 and is written as C3 A4.
      const char32_t cp = (static_cast<char32_t>(lead & 0x1F) << 6) |
                          (static_cast<unsigned char>(text[i + 1]) & 0x3F);
      AppendUtf8(out, LowerLetter(cp));
      ++i;
      continue;
    }
    // Bytes of longer sequences arrive here one by one and are copied unchanged.
    out += ToLowerAscii(text[i]);
  }
  return out;
}

std::size_t JsonNestingDepth(std::string_view text) noexcept {
  std::size_t depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') {
        ++i;  // the escaped character, which may be a quote
      } else if (c == '"') {
        inString = false;
      }
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      // Both bracket kinds share one counter, since matching them is left to the parser.
      deepest = std::max(deepest, ++depth);
    } else if ((c == ']' || c == '}') && depth > 0) {
      // The depth > 0 test keeps a stray closing bracket from wrapping the unsigned counter.
      --depth;
    }
  }
  return deepest;
}

bool JsonTooDeep(std::string_view text) noexcept {
  // A depth of exactly 256 is still accepted.
  return JsonNestingDepth(text) > kMaxJsonNesting;
}

}  // namespace engine::text
