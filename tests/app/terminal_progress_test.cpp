/*
 * Checks the finished progress line as plain text through one static formatter, so no terminal is
 * involved.
 */
#include "app/terminal_progress.h"

#include <gtest/gtest.h>

#include <limits>

namespace app {
namespace {

TEST(TerminalProgressTest, TheLiveLineShowsStepBarAndText) {
  // The bar has 20 cells: 0.5 fills 10, 7.0 is held at 20 and NaN fills none.
  const struct {
    std::string step;
    float fill;
    std::string text;
    std::string expected;
  } cases[] = {
      {"Downloading", 0.5f, "1/2", "Downloading [##########..........] 1/2"},
      {"Checking", 0.0f, "", "Checking [....................]"},
      {"", 1.0f, "", "[####################]"},
      {"Over", 7.0f, "x", "Over [####################] x"},
      {"Nan", std::numeric_limits<float>::quiet_NaN(), "", "Nan [....................]"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TerminalProgress::Format(c.step, c.fill, c.text), c.expected);
  }
}

}  // namespace
}  // namespace app
