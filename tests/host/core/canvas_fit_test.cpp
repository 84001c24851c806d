/*
 * Runs the match-value function over a table of device models and screen sizes, expecting 1 where
 * the canvas follows the height and 0 where it follows the width.
 */
#include "host/core/canvas_fit.h"

#include <gtest/gtest.h>

namespace host {
namespace {

TEST(CanvasFitTest, MatchValueByModelAndRatio) {
  const struct {
    const char* model;
    int width, height;
    float expected;
  } cases[] = {
      {"iPad8,1", 1080, 1920, 1.0f},  // an iPad matches height whatever its ratio
      {"IPAD", 720, 2000, 1.0f},     {"my ipad pro", 1080, 1920, 1.0f},
      {"Pixel 7", 1080, 1920, 0.0f},                                 // exactly 9:16 matches width
      {"Pixel 7", 1080, 2400, 0.0f}, {"Pixel 7", 1536, 2048, 1.0f},  // 0.75
      {"Pixel 7", 1920, 1080, 1.0f},                                 // landscape
  };
  for (const auto& c : cases) {
    // 1080x2400 is 0.45 and gives 0; 1536x2048 is 0.75 and gives 1.
    EXPECT_EQ(CanvasFitMatch(c.model, c.width, c.height), c.expected)
        << c.model << " " << c.width << "x" << c.height;
  }
}

}  // namespace
}  // namespace host
