/*
 * Builds the text of a typing effect by walking UTF-8 in pieces, each a whole tag or one code
 * point. TypeText counts the new text's characters, turns progress into a number shown, then walks
 * the new text again, copying tags and shown characters and filling the rest from a scramble set
 * or the old text. Counting, typing and copying the old tail share one splitter, so they agree on
 * what a character is.
 */
#include "engine/tween/tween_text.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr std::string_view kUppercase = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kLowercase = "abcdefghijklmnopqrstuvwxyz";
constexpr std::string_view kNumerals = "0123456789";
constexpr std::string_view kAll = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Bytes of the UTF-8 sequence that starts with `lead` (1 for a stray byte).
std::size_t CodePointSize(unsigned char lead) {
  if (lead >= 0xF0 && lead < 0xF8) {
    return 4;
  }
  if (lead >= 0xE0) {
    // Leads of 0xF8 and above get here too and count as one stray byte.
    return lead < 0xF0 ? 3 : 1;
  }
  if (lead >= 0xC0) {
    return 2;
  }
  return 1;
}

// The length of the piece at `i`: a whole tag (with richText) or one code point. `isTag` tells
// which it was.
std::size_t PieceAt(std::string_view s, std::size_t i, bool richText, bool& isTag) {
  isTag = false;
  if (richText && s[i] == '<') {
    // A '<' that is never closed falls through and counts as an ordinary character.
    const std::size_t close = s.find('>', i + 1);
    if (close != std::string_view::npos) {
      isTag = true;
      return close - i + 1;
    }
  }
  // The cap keeps a sequence cut off at the end of the text inside it.
  return std::min(CodePointSize(static_cast<unsigned char>(s[i])), s.size() - i);
}

std::string_view ScrambleSet(const TypedTextOptions& options) {
  switch (options.scramble) {
    case ScrambleMode::All:
      return kAll;
    case ScrambleMode::Uppercase:
      return kUppercase;
    case ScrambleMode::Lowercase:
      return kLowercase;
    case ScrambleMode::Numerals:
      return kNumerals;
    case ScrambleMode::Custom:
      return options.customChars.empty() ? kAll : options.customChars;
    case ScrambleMode::None:
      break;
  }
  // TypeText takes the empty set as "show the old text".
  return {};
}

// Appends one random character (code point) of `set`.
void AppendScramble(std::string_view set, ScrambleRandom& random, std::string& out) {
  // The set must not be empty, or the remainder below divides by zero. With ten numerals and a
  // random 23, pick is 3 and '3' is appended.
  int count = 0;
  for (std::size_t i = 0; i < set.size(); i += CodePointSize(static_cast<unsigned char>(set[i]))) {
    ++count;
  }
  int pick = static_cast<int>(random.Next() % static_cast<std::uint32_t>(count));
  for (std::size_t i = 0; i < set.size();) {
    const std::size_t n =
        std::min(CodePointSize(static_cast<unsigned char>(set[i])), set.size() - i);
    if (pick-- == 0) {
      out.append(set.substr(i, n));
      return;
    }
    i += n;
  }
}

// Appends `from` from its character `first` on, without its tags.
void AppendOldText(std::string_view from, int first, bool richText, std::string& out) {
  int index = 0;
  bool isTag = false;
  for (std::size_t i = 0; i < from.size();) {
    const std::size_t n = PieceAt(from, i, richText, isTag);
    if (!isTag && index++ >= first) {
      out.append(from.substr(i, n));
    }
    i += n;
  }
}

}  // namespace

std::uint32_t ScrambleRandom::Next() {
  state ^= state << 13;
  state ^= state >> 17;
  state ^= state << 5;
  return state;
}

int TypedTextLength(std::string_view text, bool richText) {
  int count = 0;
  bool isTag = false;
  for (std::size_t i = 0; i < text.size(); i += PieceAt(text, i, richText, isTag)) {
    // Sets isTag for this piece before it is counted; the call in the loop header then steps over
    // the same piece.
    PieceAt(text, i, richText, isTag);
    count += isTag ? 0 : 1;
  }
  return count;
}

void TypeText(std::string_view from, std::string_view to, float t, const TypedTextOptions& options,
              ScrambleRandom& random, std::string& out) {
  out.clear();
  const int total = TypedTextLength(to, options.richText);
  // Halves round up: t = 0.25 of 10 characters gives 2.5, so 3 are shown.
  const int shown =
      t >= 1.0f ? total
                : static_cast<int>(std::lround(std::max(0.0f, t) * static_cast<float>(total)));
  const std::string_view scramble = ScrambleSet(options);
  int visible = 0;
  bool oldShown = false;
  bool isTag = false;
  for (std::size_t i = 0; i < to.size();) {
    const std::size_t n = PieceAt(to, i, options.richText, isTag);
    if (isTag) {
      out.append(to.substr(i, n));
    } else if (visible < shown) {
      out.append(to.substr(i, n));
      ++visible;
    } else if (!scramble.empty()) {
      AppendScramble(scramble, random, out);
      ++visible;
    } else if (!oldShown) {
      // The whole old tail goes in at once: "abcdef" to "XYZ" with one shown gives "Xbcdef".
      AppendOldText(from, shown, options.richText, out);
      oldShown = true;
    }
    i += n;
  }
}

}  // namespace engine
