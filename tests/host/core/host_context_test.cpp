/*
 * Checks that HostContext scopes the process-wide settings and the framework manager list:
 * building one inside another starts from the defaults, and destroying it puts the outer values
 * back.
 */
#include "host/core/host_context.h"

#include <gtest/gtest.h>

#include "host/core/app_const.h"
#include "host/core/framework.h"

namespace host {
namespace {

TEST(HostContextTest, SettingsStartAtTheDefaultsAndTheOuterOnesComeBack) {
  HostContext outer;
  // Both defaults are read before anything is changed, so the inner context has something to be
  // compared with.
  const std::string defaultUpdateUrl = CAppConst::UPDATE_URL;
  const std::string defaultKey = CAppConst::ENCODE_KEY();
  ASSERT_EQ(CAppConst::ApplySetting("ENCODE_KEY", "abcdefgh"), "");
  CAppConst::UPDATE_URL = "https://outer.example/u.txt";
  CAppConst::REVIEW_STATE = true;
  SetFrameworkManagers({{"outer", [] {}, {}}});
  {
    HostContext inner;
    EXPECT_EQ(CAppConst::UPDATE_URL, defaultUpdateUrl);
    EXPECT_EQ(CAppConst::ENCODE_KEY(), defaultKey);
    EXPECT_FALSE(CAppConst::REVIEW_STATE);
    EXPECT_TRUE(FrameworkManagers().empty());
    CAppConst::UPDATE_URL = "https://inner.example/u.txt";
    // Two entries, so a list that leaked out would fail the size check below.
    SetFrameworkManagers({{"inner", [] {}, {}}, {"second", [] {}, {}}});
  }
  EXPECT_EQ(CAppConst::UPDATE_URL, "https://outer.example/u.txt");
  EXPECT_EQ(CAppConst::ENCODE_KEY(), "abcdefgh");
  EXPECT_TRUE(CAppConst::REVIEW_STATE);
  ASSERT_EQ(FrameworkManagers().size(), 1u);
  EXPECT_EQ(FrameworkManagers()[0].name, "outer");
}

}  // namespace
}  // namespace host
