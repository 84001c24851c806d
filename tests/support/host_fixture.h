// HostTest: a test with fresh engine and host contexts of its own (the CAppConst settings at
// their defaults, the framework manager list empty) and the log captured. Fixtures that own
// more declare the same members themselves, in this order, with what must outlive the
// contexts' teardown (a Lua environment) before them.
#pragma once

#include <gtest/gtest.h>

#include "engine/context/context.h"
#include "host/core/host_context.h"
#include "tests/support/log_capture.h"

namespace morna_test {

class HostTest : public ::testing::Test {
 protected:
  LogCapture m_Log;  // first: it also hears the teardown
  engine::Context m_Context;
  host::HostContext m_HostContext;
};

}  // namespace morna_test
