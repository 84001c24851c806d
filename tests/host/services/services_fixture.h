// The base of the services tests: a fresh engine for each test and the log lines it wrote.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/runtime.h"

namespace morna_test {

class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Runtime::Reset();
    sink_ = std::make_shared<engine::MemorySink>();
    engine::log::AddSink(sink_);
  }
  void TearDown() override {
    engine::Runtime::Reset();
    engine::log::RemoveSink(sink_);
  }

  std::shared_ptr<engine::MemorySink> sink_;
};

}  // namespace morna_test
