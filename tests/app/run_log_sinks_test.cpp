// The log sinks of `morna run --dev` and `--strict`.
#include "app/run_log_sinks.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "engine/log/sinks.h"

namespace {

using engine::LogEntry;
using engine::LogLevel;

TEST(RunLogSinksTest, RepeatsAreHeldBackAndCountedUntilTheWindowEnds) {
  auto inner = std::make_shared<engine::MemorySink>();
  {
    app::RepeatThrottle throttle(inner, std::chrono::hours(1));
    for (int i = 0; i < 5; ++i) {
      throttle.Write({LogLevel::Exception, "onUpdate failed", {}});
    }
    throttle.Write({LogLevel::Error, "onUpdate failed", {}});  // another level is another line
    throttle.Write({LogLevel::Info, "once", {}});
    ASSERT_EQ(inner->entries().size(), 3u);
  }  // the sink goes: what it held back is written with its count
  ASSERT_EQ(inner->entries().size(), 4u);
  EXPECT_EQ(inner->entries().back().message,
            "onUpdate failed (repeated 4 more times since it was last written)");

  // With no window every line is written as it comes.
  auto all = std::make_shared<engine::MemorySink>();
  app::RepeatThrottle open(all, std::chrono::seconds(0));
  open.Write({LogLevel::Exception, "x", {}});
  open.Write({LogLevel::Exception, "x", {}});
  EXPECT_EQ(all->entries().size(), 2u);
  EXPECT_EQ(all->entries().back().message, "x");
}

TEST(RunLogSinksTest, OnlyExceptionLinesAreCounted) {
  app::ExceptionCounter counter;
  for (LogLevel level : {LogLevel::Info, LogLevel::Warning, LogLevel::Error, LogLevel::Exception,
                         LogLevel::Assert, LogLevel::Exception}) {
    counter.Write({level, "m", {}});
  }
  EXPECT_EQ(counter.count(), 2);
}

}  // namespace
