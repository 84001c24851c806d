// The base of the services tests: a fresh engine context for each test and the log lines it
// wrote.
#pragma once

#include <gtest/gtest.h>

#include "engine/context/context.h"
#include "tests/support/log_capture.h"

namespace morna_test {

class ServicesTest : public ::testing::Test {
 protected:
  LogCapture m_Log;  // first: it also hears the teardown
  engine::Context m_Context;
};

}  // namespace morna_test
