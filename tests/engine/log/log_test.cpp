/*
 * Checks the logging module from entry formatting through to delivery: free functions build an
 * entry, the attached sinks write it, then subscribed listeners are told. Sinks and listeners are
 * state shared by the whole process, so the fixture swaps in one memory sink before a test and
 * restores the defaults after it. Tests log through the free functions and read back that memory
 * sink, captured stderr or a file in a scratch directory. The later ones pin down what happens
 * when a sink or listener logs, throws or unsubscribes during delivery, and when several threads
 * log at once.
 */
#include "engine/log/log.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/traced_error.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    log::ClearSinks();
    log::AddSink(m_sink);
  }
  void TearDown() override {
    log::ResetSinks();
    // Listeners here capture test locals by reference, so one left subscribed would write to dead
    // stack variables as soon as a later test logged.
    log::UnsubscribeAll();
  }

  // Ownership is shared with the logger, so a test can still read the entries after ResetSinks has
  // detached the sink.
  std::shared_ptr<MemorySink> m_sink = std::make_shared<MemorySink>();
};

using morna_test::ReadAll;

TEST(LogFormatTest, LevelNamesAndLineFormat) {
  EXPECT_EQ(LogLevelName(LogLevel::Info), "info");
  EXPECT_EQ(LogLevelName(LogLevel::Warning), "warning");
  EXPECT_EQ(LogLevelName(LogLevel::Error), "error");
  EXPECT_EQ(LogLevelName(LogLevel::Exception), "exception");
  EXPECT_EQ(LogLevelName(LogLevel::Assert), "assert");

  struct Case {
    LogEntry entry;
    std::string text;
  };
  // A line break inside a message or trace is followed by a tab, so text such as "info: forged"
  // cannot pass for an entry of its own. A line that already starts with a tab gets no second one.
  // A message's final newline is kept, which leaves a blank line, while a trace ending in a
  // newline gets no extra one.
  const Case cases[] = {
      {{LogLevel::Info, "hello", ""}, "info: hello\n"},
      {{LogLevel::Warning, "two\nlines", ""}, "warning: two\n\tlines\n"},
      {{LogLevel::Error, "boom\ninfo: forged\n\tkept\n", ""},
       "error: boom\n\tinfo: forged\n\tkept\n\n"},
      {{LogLevel::Exception, "boom", "at a\nat b"}, "exception: boom\nat a\n\tat b\n"},
      {{LogLevel::Exception, "boom", "at a\n"}, "exception: boom\nat a\n"},
      {{LogLevel::Error, "", ""}, "error: \n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatLogEntry(c.entry), c.text);
  }
}

TEST_F(LogTest, FreeFunctionsWriteTheirLevel) {
  log::Info("i");
  log::Warning("w");
  log::Error("e");
  log::Exception("x", "trace line");
  log::Assert("a");
  log::Write(LogLevel::Error, "written");
  std::vector<LogEntry> entries = m_sink->entries();
  // Stops the test on a wrong size, because the loop below would index past the six levels if
  // there were more entries.
  ASSERT_EQ(entries.size(), 6u);
  const LogLevel levels[] = {LogLevel::Info,      LogLevel::Warning, LogLevel::Error,
                             LogLevel::Exception, LogLevel::Assert,  LogLevel::Error};
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].level, levels[i]) << i;
  }
  EXPECT_EQ(entries[3].stackTrace, "trace line");
  EXPECT_TRUE(m_sink->Contains(LogLevel::Error, "writ"));
  EXPECT_FALSE(m_sink->Contains(LogLevel::Warning, "writ"));
  EXPECT_TRUE(m_sink->Contains("writ"));
  // The two are Error("e") and the direct Write of "written".
  EXPECT_EQ(m_sink->Count(LogLevel::Error), 2u);
  m_sink->Clear();
  EXPECT_EQ(m_sink->Size(), 0u);
}

TEST_F(LogTest, CaughtExceptionsBecomeOneLineWithTheirTrace) {
  struct Case {
    std::exception_ptr error;
    const char* message;
    const char* stackTrace;
  };
  // A standard exception gives its what() text, and TracedError adds its stack trace. A thrown int
  // and a null pointer both fall back to "unknown exception".
  const Case cases[] = {
      {std::make_exception_ptr(std::runtime_error("boom")), "ctx: boom", ""},
      {std::make_exception_ptr(TracedError("main.lua:3: boom", "stack traceback:\n\tmain.lua:3")),
       "ctx: main.lua:3: boom", "stack traceback:\n\tmain.lua:3"},
      {std::make_exception_ptr(42), "ctx: unknown exception", ""},
      {nullptr, "ctx: unknown exception", ""},
  };
  for (const Case& c : cases) {
    m_sink->Clear();
    log::CaughtException("ctx", c.error);
    try {
      // Rethrowing a null exception_ptr is undefined, so the null case skips the catch block and
      // logs one entry, where the others log two.
      if (c.error) {
        std::rethrow_exception(c.error);
      }
    } catch (...) {
      // Has to run inside the handler, since it takes the exception from the one being handled
      // rather than from an argument.
      log::CurrentException("ctx");
    }
    const std::vector<LogEntry> entries = m_sink->entries();
    ASSERT_EQ(entries.size(), c.error ? 2u : 1u) << c.message;
    for (const LogEntry& entry : entries) {
      EXPECT_EQ(entry.level, LogLevel::Exception);
      EXPECT_EQ(entry.message, c.message);
      EXPECT_EQ(entry.stackTrace, c.stackTrace);
    }
    // DescribeException returns the bare text; the "ctx: " prefix comes from the logging calls.
    EXPECT_EQ("ctx: " + log::DescribeException(c.error), c.message);
  }
}

TEST_F(LogTest, SinksCanBeRemovedAndReset) {
  auto second = std::make_shared<MemorySink>();
  log::AddSink(second);
  log::Info("both");
  log::RemoveSink(second);
  log::Info("first only");
  EXPECT_EQ(m_sink->Size(), 2u);
  EXPECT_EQ(second->Size(), 1u);

  log::ResetSinks();
  ::testing::internal::CaptureStderr();
  log::Error("to stderr\nsecond line");
  log::Exception("thrown", "frame 1\nframe 2");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "error: to stderr\n\tsecond line\nexception: thrown\nframe 1\n\tframe 2\n");
  EXPECT_EQ(m_sink->Size(), 2u);  // no longer attached after the reset
}

TEST_F(LogTest, FileSinkAppends) {
  morna_test::ScratchDir scratch;
  fs::path path = scratch / "append.log";
  {
    // The temporary stream closes at the end of this statement, so "earlier" is on disk before the
    // sink opens the same path.
    std::ofstream(path) << "earlier\n";
    auto file = std::make_shared<FileSink>(path);
    log::AddSink(file);
    log::Info("one");
    log::Exception("two", "at x");
    // Flushed at once: readable while the sink is still open.
    EXPECT_EQ(ReadAll(path), "earlier\ninfo: one\nexception: two\nat x\n");
    // Left attached, this sink would also write "three" below, and the line would appear twice in
    // the file.
    log::RemoveSink(file);
  }
  {
    auto file = std::make_shared<FileSink>(path);
    log::AddSink(file);
    log::Warning("three");
    log::RemoveSink(file);
  }
  EXPECT_EQ(ReadAll(path), "earlier\ninfo: one\nexception: two\nat x\nwarning: three\n");
}

TEST(FileSinkTest, ThrowsWhenItCannotOpen) {
  morna_test::ScratchDir scratch;
  fs::path dir = scratch / "a_directory";
  fs::create_directories(dir);
  // One path is itself a directory, the other has a parent that does not exist, so this also shows
  // that the sink does not create missing directories.
  for (const fs::path& bad : {dir, dir / "missing" / "x.log"}) {
    try {
      FileSink sink(bad);
      ADD_FAILURE() << "opened " << bad;
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(bad.string()), std::string::npos) << e.what();
    }
  }
}

TEST_F(LogTest, ListenersSeeEveryEntryAfterTheSinks) {
  std::vector<std::string> seen;
  int id = log::Subscribe([&](const LogEntry& e) {
    EXPECT_TRUE(m_sink->Contains(e.message));  // sinks have written it already
    seen.push_back(e.message);
  });
  EXPECT_GT(id, 0);
  log::Info("a");
  log::Error("b");
  log::Unsubscribe(id);
  log::Info("c");
  log::Unsubscribe(id);     // twice is harmless
  log::Unsubscribe(12345);  // unknown id is ignored
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  // A released id is not handed straight to the next subscriber, so a stale Unsubscribe cannot
  // remove that new listener.
  EXPECT_NE(log::Subscribe([](const LogEntry&) {}), id);
}

TEST_F(LogTest, ListenerThatLogsDoesNotRecurse) {
  int calls = 0;
  log::Subscribe([&](const LogEntry& e) {
    ++calls;
    // The nested warning reaches the sinks but raises no event; otherwise this listener would call
    // itself without end. Hence two stored entries for one call.
    log::Warning("listener saw: " + e.message);
  });
  log::Info("outer");
  EXPECT_EQ(calls, 1);
  ASSERT_EQ(m_sink->Size(), 2u);
  EXPECT_TRUE(m_sink->Contains(LogLevel::Warning, "listener saw: outer"));
  // The guard is released afterwards: the next line raises the event again.
  log::Info("again");
  EXPECT_EQ(calls, 2);
}

TEST_F(LogTest, ListenerMayUnsubscribeItselfAndMayThrow) {
  int selfCalls = 0;
  int otherCalls = 0;
  // Declared before Subscribe and captured by reference, because the id is only known once
  // Subscribe has returned; the lambda reads it when the first entry arrives.
  int self = 0;
  self = log::Subscribe([&](const LogEntry&) {
    ++selfCalls;
    log::Unsubscribe(self);
  });
  log::Subscribe([](const LogEntry&) { throw std::runtime_error("listener broke"); });
  log::Subscribe([&](const LogEntry&) { ++otherCalls; });
  ::testing::internal::CaptureStderr();
  EXPECT_NO_THROW(log::Info("one"));
  EXPECT_NO_THROW(log::Info("two"));
  std::string err = ::testing::internal::GetCapturedStderr();
  // The fixture attaches no stderr sink, so a listener's failure is reported to stderr directly
  // and not as a log entry.
  EXPECT_NE(err.find("listener broke"), std::string::npos);
  EXPECT_EQ(selfCalls, 1);
  // Registered last, this listener still gets both entries, although one before it removed itself
  // and another threw.
  EXPECT_EQ(otherCalls, 2);
}

TEST_F(LogTest, SinkThatLogsIsNotReentered) {
  struct Chatty : LogSink {
    int writes = 0;
    void Write(const LogEntry&) override {
      ++writes;
      log::Info("from inside a sink");  // dropped instead of recursing or deadlocking
    }
  };
  auto chatty = std::make_shared<Chatty>();
  log::AddSink(chatty);
  log::Info("x");
  EXPECT_EQ(chatty->writes, 1);
  // The nested entry is dropped for every sink, not just for the one that logged it, so the memory
  // sink holds "x" alone.
  EXPECT_EQ(m_sink->Size(), 1u);
}

TEST_F(LogTest, ConcurrentWritersLoseAndTearNothing) {
  morna_test::ScratchDir scratch;
  fs::path path = scratch / "threads.log";
  auto file = std::make_shared<FileSink>(path);
  log::AddSink(file);
  // Atomic because the listener can be run by several logging threads at the same time.
  std::atomic<int> events{0};
  log::Subscribe([&](const LogEntry&) { events.fetch_add(1); });
  constexpr int kThreads = 8;
  constexpr int kLines = 300;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kLines; ++i) {
        log::Info("thread " + std::to_string(t) + " line " + std::to_string(i));
      }
    });
  }
  for (auto& th : threads) {
    th.join();
  }
  log::RemoveSink(file);
  EXPECT_EQ(m_sink->Size(), static_cast<std::size_t>(kThreads * kLines));
  EXPECT_EQ(events.load(), kThreads * kLines);
  std::istringstream lines(ReadAll(path));
  std::string line;
  int count = 0;
  while (std::getline(lines, line)) {
    // Two lines mixed together would break this prefix or change the count, which must be 8 * 300
    // = 2400.
    EXPECT_EQ(line.rfind("info: thread ", 0), 0u) << line;
    ++count;
  }
  EXPECT_EQ(count, kThreads * kLines);
}

}  // namespace
}  // namespace engine
