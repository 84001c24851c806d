// EngineTest: a test with a fresh engine context of its own (new scene graph, frame driver,
// time, routines, application settings, input, preferences) and the log captured. The
// context tears down after the test, so nothing needs resetting by hand.
// A fixture that owns more (a Lua environment, a server) declares its own members in this
// order instead: the log capture, the things that must outlive the context's teardown, then
//   engine::Context m_Context;
#pragma once

#include <gtest/gtest.h>

#include "engine/context/context.h"
#include "tests/support/log_capture.h"

namespace morna_test {

class EngineTest : public ::testing::Test {
 protected:
  LogCapture m_Log;  // first: it also hears the teardown
  engine::Context m_Context;
};

}  // namespace morna_test
