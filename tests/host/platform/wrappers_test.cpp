/*
 * Checks that the thin SDK wrappers turn each operation into the right Java call and hand the
 * result back correctly. The fixture installs a fake backend that records each call and returns
 * prepared answers, so a test sets answers, runs a wrapper, and compares the recorded calls or the
 * returned value. Null and empty arguments are kept apart throughout, and Java errors must pass
 * through unaltered. The later tests cover the wrappers that interpret an answer, as a flag or as
 * a number, at the edges of what they accept.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "engine/base/scene.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/native/java_bridge.h"
#include "fake_java.h"
#include "host/core/host_context.h"
#include "host/platform/platform_sdks.h"
#include "host/util/utility.h"
#include "tests/support/host_fixture.h"

namespace host {
namespace {

using ::testing::ElementsAre;
using testing::FakeJava;
using testing::JavaCall;

constexpr const char* kMain = "com.morna.player.MornaActivity";

class WrapperTest : public morna_test::HostTest {
 protected:
  // The fixture keeps its own pointer to the backend, through which tests prepare answers and read
  // the recorded calls.
  void SetUp() override { engine::native::SetJavaBackend(m_Java); }
  std::shared_ptr<FakeJava> m_Java = std::make_shared<FakeJava>();
};

TEST_F(WrapperTest, NullMeansNoArgumentAndEmptyIsOneEmptyString) {
  CUtility::CallNativeFunc("com.a.B", "m", std::nullopt);
  CUtility::CallNativeFunc("com.a.B", "m", "");
  // Answers are looked up by method name alone, so the class name plays no part in which one is
  // returned. A method with no entry, such as "none" below, gives null.
  m_Java->answers["r"] = "answer";
  EXPECT_EQ(CUtility::CallNativeFuncReturnValue("com.a.B", "r", std::nullopt), "answer");
  EXPECT_EQ(CUtility::CallNativeFuncReturnValue("com.a.B", "none", ""), std::nullopt);
  // A JavaCall holds the class, the method, the argument and whether a value is expected back. A
  // null argument and "" must stay different in the record, because Java sees no argument in one
  // case and one empty string in the other.
  EXPECT_THAT(m_Java->calls, ElementsAre(JavaCall{"com.a.B", "m", std::nullopt, false},
                                         JavaCall{"com.a.B", "m", "", false},
                                         JavaCall{"com.a.B", "r", std::nullopt, true},
                                         JavaCall{"com.a.B", "none", "", true}));
}

TEST_F(WrapperTest, FailedJavaCallsReachTheCallerUnchanged) {
  // Only the call without a return value is overridden, which is the path Login takes. An
  // operation that expects a value, such as Logout, would not fail here.
  class Failing : public FakeJava {
    void CallVoid(std::string_view, std::string_view, const std::optional<std::string>&) override {
      throw engine::native::JavaError("java.lang.NoSuchMethodError: Login");
    }
  };
  engine::native::SetJavaBackend(std::make_shared<Failing>());
  try {
    CVeltrixLoginSDK::Login("google");
    FAIL() << "the failure must reach the caller";
  } catch (const engine::native::JavaError& e) {
    // The text must match exactly, so a wrapper that added a prefix or threw another type would
    // fail this test.
    EXPECT_STREQ(e.what(), "java.lang.NoSuchMethodError: Login");
  }
}

// Every wrapper operation: the Java class, method, argument and shape it uses.
TEST_F(WrapperTest, EachOperationCallsItsJavaClassAndMethod) {
  // One row pairs a wrapper call with the single Java call it must cause. The last field follows
  // the kind of Java call, not the wrapper's purpose: Logout expects true although its result is
  // not used here.
  struct Case {
    std::function<void()> call;
    JavaCall expected;
  };
  const std::string login = "com.sdk.login.LoginBridge";
  const std::string veltrix = "com.sdk.analytics.VeltrixAnalyticsBridge";
  const std::string flyer = "com.sdk.analytics.AppsflyerAnalytics";
  const std::string firebase = "com.sdk.analytics.FirebaseAnalytics";
  const std::string umeng = "com.sdk.analytics.UmengAnalytics";
  const std::string max = "com.sdk.ad.MaxAdBridge";
  const std::string tavoniAd = "com.sdk.ad.CTavoniAdSDK";
  const std::string banner = "com.sdk.ad.CTavoniBannerSDK";
  // GetPhoneTopHeight parses its answer and throws when there is none, so its row needs a number
  // to get through. The other rows run without a prepared answer.
  m_Java->answers["GetPhoneNotchScreenHeight"] = "0";
  const Case cases[] = {
      {[] { CVeltrixLoginSDK::Login("google"); }, {login, "Login", "google", false}},
      {[] { CVeltrixLoginSDK::Logout(); }, {login, "Logout", std::nullopt, true}},
      {[] { CVeltrixLoginSDK::IsLogged("google"); }, {login, "IsLogged", "google", true}},
      {[] { CVeltrixLoginSDK::GetSDKUserId("fb"); }, {login, "GetLoginUserId", "fb", true}},
      {[] { CVeltrixAnalyticsSDK::CustomEvent("init;{\"init_id\":1}"); },
       {veltrix, "VeltrixCustomEvent", "init;{\"init_id\":1}", false}},
      {[] { CAppsFlyerSDK::CustomEvent("e"); }, {flyer, "CustomEvent", "e", false}},
      {[] { CAppsFlyerSDK::Purchase("p"); }, {flyer, "Purchase", "p", false}},
      {[] { CAppsFlyerSDK::GetAppsflyerId(); }, {flyer, "GetAppsflyerId", std::nullopt, true}},
      {[] { CFirebaseSDK::CustomEvent("e"); }, {firebase, "CustomEvent", "e", false}},
      {[] { CFirebaseSDK::LtvEvent("l"); }, {firebase, "FirebaseLtvEvent", "l", false}},
      {[] { CUMengSDK::CustomEvent("dot_2"); }, {umeng, "UmCustomEvent", "dot_2", false}},
      {[] { CUMengSDK::CustomEventParams("dot_init|initid,1"); },
       {umeng, "UmCustomEventParams", "dot_init|initid,1", false}},
      {[] { CMaxAdSDK::ShowAd("reward"); }, {max, "showAd", "reward", false}},
      {[] { CMaxAdSDK::SetCreateRoleTimeStamp("17"); },
       {max, "setCreateRoleTimeStamp", "17", false}},
      {[] { CTavoniAdSDK::ShowAd("i"); }, {tavoniAd, "showAd", "i", false}},
      {[] { CTavoniAdSDK::OpenPersonalPrivacySettingWindow(); },
       {tavoniAd, "openPersonalPrivacySettingWindow", std::nullopt, false}},
      {[] { CTavoniBannerSDK::Show("top"); }, {banner, "ShowBanner", "top", false}},
      {[] { CTavoniBannerSDK::Hide(); }, {banner, "HideBanner", std::nullopt, false}},
      {[] { CTavoniBannerSDK::GetBannerOpenParam(); },
       {banner, "GetBannerOpenParam", std::nullopt, true}},
      {[] { CFeedbackSDK::OpenEmailFeedback("u1"); }, {kMain, "OpenEmailFeedback", "u1", false}},
      {[] { CNativeBridgeSDK::GetPhoneTopHeight(); },
       {kMain, "GetPhoneNotchScreenHeight", std::nullopt, true}},
      {[] { CNativeBridgeSDK::StoreScore(); }, {kMain, "StoreScore", std::nullopt, false}},
      {[] { CUtility::NativeCopyText("copied"); }, {kMain, "CopyText", "copied", false}},
      {[] { CUtility::GetLtvEvents("p"); }, {kMain, "GetLtvEvents", "p", true}},
      // A null argument passed on by a wrapper is still a call without argument.
      {[] { CMaxAdSDK::ShowAd(std::nullopt); }, {max, "showAd", std::nullopt, false}},
  };
  for (const Case& c : cases) {
    // Cleared for each row, so that ElementsAre with one entry also proves that the operation made
    // exactly one call.
    m_Java->calls.clear();
    c.call();
    EXPECT_THAT(m_Java->calls, ElementsAre(c.expected))
        << c.expected.className << "." << c.expected.method;
  }
}

TEST_F(WrapperTest, AnalyticsInitAndTavoniStatisticsMakeNoCall) {
  CVeltrixAnalyticsSDK::InitSDK();
  CAppsFlyerSDK::InitSDK();
  CFirebaseSDK::InitSDK();
  CUMengSDK::InitSDK();
  CTavoniStatisticsSDK::InitSDK();
  CTavoniStatisticsSDK::CustomEvent("anything");
  CTavoniStatisticsSDK::CustomEvent(std::nullopt);
  // One check at the end is enough, since any call made by the lines above would still be in the
  // record.
  EXPECT_TRUE(m_Java->calls.empty());
}

TEST_F(WrapperTest, IsLoggedOnlyForTheTextOne) {
  // The comparison is with the exact text "1": no trimming, so "1 " is false, and no number
  // parsing, so "01" is false too. A null answer means not logged in and is not an error.
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"1", true},  {"true", false}, {" 1", false}, {"1 ", false},
      {"0", false}, {"", false},     {"01", false}, {std::nullopt, false},
  };
  for (const auto& [answer, logged] : cases) {
    m_Java->answers["IsLogged"] = answer;
    EXPECT_EQ(CVeltrixLoginSDK::IsLogged("google"), logged) << answer.value_or("(null)");
  }
}

TEST_F(WrapperTest, PhoneTopHeightParsesSigned32BitDecimals) {
  // Both ends of the signed 32-bit range are included, and a leading plus sign is accepted.
  const std::pair<const char*, std::int32_t> good[] = {{"88", 88},
                                                       {"-5", -5},
                                                       {"0", 0},
                                                       {"+7", 7},
                                                       {"2147483647", 2147483647},
                                                       {"-2147483648", INT32_MIN}};
  for (auto [text, value] : good) {
    m_Java->answers["GetPhoneNotchScreenHeight"] = text;
    EXPECT_EQ(CNativeBridgeSDK::GetPhoneTopHeight(), value) << text;
  }
  // "2147483648" is one above the largest value and must be refused, not wrapped to a negative
  // number. "+-1" catches a parser that drops the plus and then accepts the minus. Null is an
  // error here, whereas IsLogged takes it as false.
  const std::optional<std::string> bad[] = {"12ab", "",     " 8",  "8 ", "2147483648",
                                            "1.5",  "0x10", "+-1", "-",  std::nullopt};
  for (const auto& text : bad) {
    m_Java->answers["GetPhoneNotchScreenHeight"] = text;
    EXPECT_THROW(CNativeBridgeSDK::GetPhoneTopHeight(), SdkError) << text.value_or("(null)");
  }
  try {
    // The loop above already requires "12ab" to throw; this part pins the wording, which names the
    // operation and quotes the text received from Java.
    m_Java->answers["GetPhoneNotchScreenHeight"] = "12ab";
    CNativeBridgeSDK::GetPhoneTopHeight();
  } catch (const SdkError& e) {
    EXPECT_STREQ(e.what(),
                 "GetPhoneTopHeight() fail, error:\"12ab\" is not a 32-bit decimal integer");
  }
}

}  // namespace
}  // namespace host
