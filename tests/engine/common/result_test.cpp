/*
 * Checks that Result and Status hold either a success or an error text, using Half and Check as
 * small functions that can end both ways.
 */
#include "engine/common/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace engine {
namespace {

Result<int> Half(int n) {
  if (n % 2 != 0) {
    return Fail("odd number " + std::to_string(n));
  }
  return n / 2;
}

Status Check(bool good) {
  if (!good) {
    return Fail("not good");
  }
  return Ok();
}

TEST(Result, HoldsAValueOrAnError) {
  Result<int> good = Half(8);
  ASSERT_TRUE(good.ok());
  EXPECT_EQ(*good, 4);
  EXPECT_EQ(good.error(), "");

  Result<int> bad = Half(3);
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "odd number 3");
  EXPECT_EQ(bad.value_or(-1), -1);
  // Asking a failed Result for its value throws, whereas value_or gives the fallback.
  EXPECT_THROW((void)bad.value(), std::logic_error);
}

TEST(Result, StringValuesAndErrorsDoNotMix) {
  Result<std::string> text = std::string("hello");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(*text, "hello");
  EXPECT_EQ(text->size(), 5u);

  // Value and error are both text here, so Fail is what marks the string as an error.
  Result<std::string> failed = Fail("no text");
  EXPECT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), "no text");
}

TEST(Result, MovesOnlyValuesAndPassesFailuresOn) {
  Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
  // The move is required: a unique_ptr cannot be copied out of the Result.
  std::unique_ptr<int> taken = std::move(owned).value();
  EXPECT_EQ(*taken, 7);

  Result<int> inner = Half(5);
  // The value types differ, so failure() hands on just the error.
  Result<std::string> outer = inner.failure();
  EXPECT_EQ(outer.error(), "odd number 5");
}

TEST(Status, OkOrFailed) {
  EXPECT_TRUE(Check(true).ok());
  Status failed = Check(false);
  EXPECT_FALSE(failed);
  EXPECT_EQ(failed.error(), "not good");
}

}  // namespace
}  // namespace engine
