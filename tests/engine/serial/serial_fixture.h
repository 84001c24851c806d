// The set-up every scene-file test shares: a fresh engine context, the probe component types, and
// the engine log captured in memory.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "tests/engine/serial/probe_components.h"
#include "tests/support/log_capture.h"

class SerialTest : public ::testing::Test {
 protected:
  void SetUp() override { serial_test::RegisterProbeTypes(); }

  // The messages of the logged lines of one level, oldest first.
  std::vector<std::string> Lines(engine::LogLevel level) const {
    std::vector<std::string> out;
    for (const engine::LogEntry& e : log->entries()) {
      if (e.level == level) {
        out.push_back(e.message);
      }
    }
    return out;
  }
  std::vector<std::string> Errors() const { return Lines(engine::LogLevel::Error); }

  static std::string Fixture(const std::string& name) {
    return std::string(MORNA_SOURCE_DIR) + "/tests/fixtures/scenes/" + name;
  }

  morna_test::LogCapture log;  // first: it also hears the teardown
  engine::Context m_Context;
};
