/*
 * Checks the typing effect at two levels: the function that builds one in-between string for a
 * given progress, and the tween that writes such strings into a Text component as frames pass. The
 * table rows use either no scrambling or a set holding a single space, so the random source cannot
 * change what they expect. One output string serves several calls, so each call has to replace its
 * contents.
 */
#include "engine/tween/tween_text.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/ui/text.h"
#include "tests/support/tween_fixture.h"

namespace engine {
namespace {

struct TypeCase {
  const char* from;
  const char* to;
  float t;
  bool rich;
  ScrambleMode scramble;
  const char* chars;
  const char* expected;
};

TEST(TypeTextTest, TypesOverTheOldTextOrScrambleCharacters) {
  const TypeCase cases[] = {
      {"", "Hello", 0.0f, false, ScrambleMode::None, "", ""},
      {"", "Hello", 0.4f, false, ScrambleMode::None, "", "He"},
      {"", "Hello", 1.0f, false, ScrambleMode::None, "", "Hello"},
      {"abcdefg", "Hello", 0.4f, false, ScrambleMode::None, "", "Hecdefg"},
      {"", "Hello", 0.4f, false, ScrambleMode::Custom, " ", "He   "},
      // Rich text: tags are whole and count as nothing; the markup stays balanced.
      {"", "<b>Hello</b>", 0.4f, true, ScrambleMode::Custom, " ", "<b>He   </b>"},
      {"", "<color=#FF0000>ab</color>c", 0.34f, true, ScrambleMode::None, "",
       "<color=#FF0000>a</color>"},
      // Without rich text a tag is just characters.
      {"", "<b>x", 0.5f, false, ScrambleMode::None, "", "<b"},
      // Characters are code points: half of four Chinese characters is two of them.
      {"", "\xe4\xbd\xa0\xe5\xa5\xbd\xe4\xb8\x96\xe7\x95\x8c", 0.5f, false, ScrambleMode::Custom,
       " ", "\xe4\xbd\xa0\xe5\xa5\xbd  "},
  };
  ScrambleRandom random;
  std::string out;
  for (const TypeCase& c : cases) {
    // The typed count is the progress times the visible length. For "abcdefg" to "Hello" at 0.4
    // that is 2, so "He" covers "ab" and "cdefg" stays.
    TypeText(c.from, c.to, c.t, {c.rich, c.scramble, c.chars}, random, out);
    EXPECT_EQ(out, c.expected) << c.to << " at " << c.t;
  }
}

TEST(TypeTextTest, ScrambleSetsOnlyUseTheirCharacters) {
  ScrambleRandom random;
  std::string out;
  TypeText("", "abcdefghij", 0.0f, {false, ScrambleMode::Numerals, ""}, random, out);
  // Checked first because find_first_not_of also returns npos for an empty string.
  ASSERT_EQ(out.size(), 10u);
  EXPECT_EQ(out.find_first_not_of("0123456789"), std::string::npos);
  TypeText("", "abcdefghij", 0.0f, {false, ScrambleMode::Uppercase, ""}, random, out);
  EXPECT_EQ(out.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), std::string::npos);
}

}  // namespace

namespace testing {
namespace {

TEST_F(TweenTest, TextTweenTypesIntoTheUiText) {
  SceneObject& o = SceneObject::Create("label");
  Text& text = o.AddComponent<Text>();
  text.setText("old");
  tweens::TypeText(text, "<b>four</b>", 1.0f, true, ScrambleMode::Custom, " ")
      .SetEase(EaseType::Linear);
  Frames(2);
  // Half of the four visible characters are typed, and the custom set pads the other two.
  EXPECT_EQ(text.text(), "<b>fo  </b>");
  Frames(2);
  EXPECT_EQ(text.text(), "<b>four</b>");
}

}  // namespace
}  // namespace testing
}  // namespace engine
