#include "engine/window/glyph_colors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine::testing {
namespace {

constexpr Color kBase{0.5f, 0.5f, 0.5f, 0.8f};

// One letter per glyph: 'w' the text's own colour, 'r' red, 'y' yellow, 'b' blue.
std::string Letters(const std::vector<Color>& colors) {
  std::string out;
  for (const Color& c : colors) {
    out += c.r == kBase.r && c.g == kBase.g ? 'w'
           : c == Color{1, 0, 0, kBase.a}   ? 'r'
           : c == Color{1, 1, 0, kBase.a}   ? 'y'
           : c == Color{0, 0, 1, kBase.a}   ? 'b'
                                            : '?';
  }
  return out;
}

TEST(GlyphColorsTest, TagsColourTheGlyphsTheyEncloseAndNestInnermostFirst) {
  struct Case {
    const char* text;
    bool rich;
    const char* expected;
  };
  const Case cases[] = {
      {"ab c", true, "www"},  // spaces have no glyph
      {"a<color=#FF0000>bc</color>d", true, "wrrw"},
      {"<color=red>a<color=yellow>b</color>c</color>", true, "ryr"},
      {"<color=#0000FFFF>a\nb</color>", true, "bb"},
      {"<b>a</b><size=3>b</size>", true, "ww"},
      {"<color=nonsense>a</color>b", true, "ww"},  // an unknown colour keeps the outer one
      {"</color>a", true, "w"},                    // a stray close tag changes nothing
      {"<color=red>a", true, "r"},                 // an unclosed tag runs to the end
      {"<oops>a", true, "wwwwwww"},                // not markup: shown, so drawn
      {"<color=red>a</color>", false, "wwwwwwwwwwwwwwwwwwww"},  // markup off: every character
      {"中<color=blue>文</color>", true, "wb"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Letters(GlyphColors(c.text, c.rich, kBase)), c.expected) << c.text;
  }
}

}  // namespace
}  // namespace engine::testing
