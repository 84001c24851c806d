// Rich-text colour tags of texts drawn on screen (script and bundle text): the colours of the
// glyphs, with rich text on and off, and tag colour values on their own.
#include "engine/window/glyph_colors.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  (void)engine::GlyphColors(text, true, engine::Color::White());
  (void)engine::GlyphColors(text, false, engine::Color::White());
  (void)engine::ParseTagColor(text);
  return 0;
}
