// The colour of every drawn glyph of a text: the text's own colour, or the colour of the
// innermost <color=...> tag around it when rich text is on. One entry per character that the
// text's mesh has a quad for (spaces, tabs and line breaks have none), in the same order.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/color.h"

namespace engine {

// A tag colour: "#RRGGBB", "#RRGGBBAA" or a common colour name; nothing when not understood.
std::optional<Color> ParseTagColor(std::string_view value);

std::vector<Color> GlyphColors(std::string_view text, bool richText, Color base);

}  // namespace engine
