/*
 * Checks colour arithmetic, interpolation and hex conversion, and the edges, containment and
 * overlap of rectangles. The tests share no state, and the larger ones run a table of inputs with
 * the expected result beside each. ApproxEqual is used where float rounding may show, and exact
 * comparison where the values should come out exactly.
 */
#include <gtest/gtest.h>

#include "engine/math/math.h"

namespace engine {
namespace {

TEST(ColorTest, ArithmeticAndLerp) {
  Color c(0.2f, 0.4f, 0.6f, 0.8f);
  EXPECT_EQ(Color().a, 1.0f);
  EXPECT_EQ(Color(1, 0, 0).a, 1.0f);
  // Arithmetic does not clamp: blue reaches 1.2 and alpha 1.6.
  EXPECT_TRUE(ApproxEqual(c + c, Color(0.4f, 0.8f, 1.2f, 1.6f)));
  EXPECT_TRUE(ApproxEqual(c - c, Color::Clear()));
  EXPECT_TRUE(ApproxEqual(c * 0.5f, Color(0.1f, 0.2f, 0.3f, 0.4f)));
  EXPECT_TRUE(ApproxEqual(0.5f * c, Color(0.1f, 0.2f, 0.3f, 0.4f)));
  // Colours multiply channel by channel, alpha included, so red keeps the 0.2 and the 0.8 and
  // zeroes green and blue.
  EXPECT_TRUE(ApproxEqual(c * Color::Red(), Color(0.2f, 0, 0, 0.8f)));
  EXPECT_TRUE(ApproxEqual(Color::Lerp(Color::Black(), Color::White(), 0.5f), Color::Gray()));
  EXPECT_EQ(Color::Lerp(Color::Black(), Color::White(), 3.0f), Color::White());
  EXPECT_EQ(Color::Clear().a, 0.0f);
}

TEST(ColorTest, HexAndBytes) {
  struct Case {
    Color color;
    const char* hex;
  };
  // Channels are limited to 0..1 before scaling to a byte, so 2.0 gives FF and -1.0 gives 00. The
  // 0.5 becomes 127.5 and rounds up to 128, which is 80 in hex.
  const Case cases[] = {
      {Color::White(), "FFFFFFFF"},
      {Color::Clear(), "00000000"},
      {Color::FromRGBA32(0x12, 0xAB, 0x00, 0x7F), "12AB007F"},
      {Color(2.0f, -1.0f, 0.5f, 1.0f), "FF0080FF"},  // clamped, rounded
      {Color::Yellow(), "FFFF00FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.color.ToHex(), c.hex);
  }
  // The leading # is optional, and six digits without alpha mean an opaque colour.
  EXPECT_TRUE(ApproxEqual(*Color::FromHex("#12AB007F"), Color::FromRGBA32(0x12, 0xAB, 0, 0x7F)));
  EXPECT_TRUE(ApproxEqual(*Color::FromHex("ff0000"), Color::Red()));
  for (const char* bad : {"", "#", "12345", "GG0000", "1234567", "#ff0000ff00"}) {
    EXPECT_FALSE(Color::FromHex(bad).has_value()) << bad;
  }
}

TEST(RectTest, EdgesAndContainment) {
  // The arguments are x, y, width and height, so xMax is 10 + 30 = 40 and the centre is (10 + 15,
  // 20 + 20).
  Rect r(10, 20, 30, 40);
  EXPECT_EQ(r.xMin(), 10.0f);
  EXPECT_EQ(r.yMin(), 20.0f);
  EXPECT_EQ(r.xMax(), 40.0f);
  EXPECT_EQ(r.yMax(), 60.0f);
  EXPECT_EQ(r.center(), Vector2(25, 40));
  EXPECT_EQ(r.size(), Vector2(30, 40));
  EXPECT_EQ(r.position(), Vector2(10, 20));
  EXPECT_EQ(Rect::MinMax(10, 20, 40, 60), r);

  struct Case {
    Vector2 point;
    bool inside;
  };
  const Case cases[] = {
      {{10, 20}, true},                           // minimum corner is inside
      {{39.9f, 59.9f}, true}, {{40, 30}, false},  // maximum edges are outside
      {{20, 60}, false},      {{9.99f, 30}, false}, {{25, 40}, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Contains(c.point), c.inside) << c.point.ToString();
  }
  // A rectangle with negative size covers the same area as its normalised form.
  Rect flipped(40, 60, -30, -40);
  // With a width of -30 the left edge is x + width, 40 - 30 = 10.
  EXPECT_EQ(flipped.xMin(), 10.0f);
  EXPECT_TRUE(flipped.Contains({25, 40}));
}

TEST(RectTest, Overlaps) {
  Rect r(0, 0, 10, 10);
  struct Case {
    Rect other;
    bool overlaps;
  };
  // The rectangle from (-5, -5) with size 5 ends at (0, 0) and touches r at one corner, which does
  // not count either.
  const Case cases[] = {
      {{5, 5, 10, 10}, true},   {{10, 0, 5, 5}, false},  // sharing an edge is not overlapping
      {{-5, -5, 5, 5}, false},  {{2, 2, 1, 1}, true},    // fully inside
      {{-1, -1, 20, 20}, true}, {{0, 11, 10, 10}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(r.Overlaps(c.other), c.overlaps) << c.other.ToString();
    // Overlap must not depend on which rectangle is asked.
    EXPECT_EQ(c.other.Overlaps(r), c.overlaps) << c.other.ToString();
  }
}

}  // namespace
}  // namespace engine
