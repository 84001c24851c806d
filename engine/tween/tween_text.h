// Typed text: what a text tween shows at progress t on its way from one text to another.
// Characters are UTF-8 code points. The first round(t × n) of the n characters of the new text
// are shown; in their place the rest shows the old text's characters, or with a scramble mode
// random characters of its set (one per character still to come). With rich text, markup tags
// ("<b>", "</color>") count as no characters and are always copied whole, so the markup stays
// balanced while the text types out.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/tween/tween_types.h"

namespace engine {

// A small deterministic generator for scramble characters (xorshift).
struct ScrambleRandom {
  std::uint32_t state = 0x9e3779b9u;
  std::uint32_t Next();
};

struct TypedTextOptions {
  bool richText = false;
  ScrambleMode scramble = ScrambleMode::None;
  std::string_view customChars;  // the set of ScrambleMode::Custom
};

// The number of characters of `text` (tags excluded when richText).
int TypedTextLength(std::string_view text, bool richText);

// Writes into `out` (replacing it, keeping its buffer) the text shown at progress t.
void TypeText(std::string_view from, std::string_view to, float t, const TypedTextOptions& options,
              ScrambleRandom& random, std::string& out);

}  // namespace engine
