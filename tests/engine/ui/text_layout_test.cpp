#include "engine/ui/text_layout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

std::vector<std::u32string> Paragraphs(std::u32string_view text) {
  std::vector<std::u32string> out(1);
  for (char32_t c : text) {
    if (c == U'\n') {
      out.emplace_back();
    } else {
      out.back() += c;
    }
  }
  return out;
}

// Without a font a character is half the size wide: 5 units at size 10.
TEST(TextLayoutTest, WrapsAtSpacesBetweenCjkCharactersAndInsideLongWords) {
  struct Case {
    const char* name;
    std::u32string text;
    float width;
    bool wrap;
    std::vector<std::u32string> lines;
  };
  const Case cases[] = {
      {"words", U"aaa bbb ccc", 40, true, {U"aaa bbb", U"ccc"}},
      {"spaces at a break are dropped", U"aaaa    bbbb", 20, true, {U"aaaa", U"bbbb"}},
      {"a long word", U"abcdefghij", 20, true, {U"abcd", U"efgh", U"ij"}},
      {"cjk", U"中文测试文字", 20, true, {U"中文测试", U"文字"}},
      {"cjk after a word", U"ab中文", 15, true, {U"ab中", U"文"}},
      {"own breaks stay", U"a\nb", 100, true, {U"a", U"b"}},
      {"empty line stays", U"a\n\nb", 100, true, {U"a", U"", U"b"}},
      {"overflow", U"aaa bbb ccc", 20, false, {U"aaa bbb ccc"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LayoutLines(Paragraphs(c.text), 10, c.width, c.wrap, nullptr), c.lines) << c.name;
  }
}

TEST(TextLayoutTest, BestFitIsTheLargestSizeThatFitsTheBox) {
  struct Case {
    const char* name;
    std::u32string text;
    Rect box;
    bool wrap;
    int minSize, maxSize, expected;
  };
  const Case cases[] = {
      {"width limits", U"abcd", {0, 0, 40, 100}, false, 5, 40, 20},
      {"height limits", U"ab", {0, 0, 400, 12}, false, 5, 40, 12},
      {"max caps", U"a", {0, 0, 400, 400}, false, 5, 40, 40},
      {"nothing fits: min", U"abcdefgh", {0, 0, 4, 4}, false, 5, 40, 5},
      // Wrapped into two lines of "ab": 2 × size ≤ 30 and size ≤ 30 (two letters of size/2).
      {"wrap trades width for lines", U"ab ab", {0, 0, 30, 30}, true, 5, 40, 15},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BestFitSize(Paragraphs(c.text), c.box, c.wrap, 1.0f, c.minSize, c.maxSize, nullptr),
              c.expected)
        << c.name;
  }
}

using TextWrapTest = UiTest;

TEST_F(TextWrapTest, WrappedAndBestFitTextsBuildTheirMeshAtTheChosenLayout) {
  Canvas& canvas = MakeCanvas();
  Text& text = MakeRect(canvas.transform(), "T", {40, 100}).sceneObject().AddComponent<Text>();
  text.setText("aaa bbb ccc");
  text.setFontSize(10);
  EXPECT_FLOAT_EQ(text.preferredHeight(), 10.0f);
  text.setHorizontalOverflow(HorizontalWrapMode::Wrap);
  EXPECT_FLOAT_EQ(text.preferredHeight(), 20.0f);
  EXPECT_EQ(text.mesh().vertexCount(), 9 * 4);  // nine letters, spaces take no quad
  text.setResizeTextForBestFit(true);
  text.setResizeTextMinSize(4);
  text.setResizeTextMaxSize(60);
  text.mesh();
  // Wrapped one word per line at size s: 3 × s/2 ≤ 40 and 3 lines × s ≤ 100 → 26; two words
  // per line needs 7 × s/2 ≤ 40 → 11 at most, so one word per line wins.
  EXPECT_EQ(text.drawnFontSize(), 26);
}

}  // namespace
}  // namespace engine::testing
