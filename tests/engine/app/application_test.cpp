/*
 * Exercises the application-wide settings behind Application's static functions: platform,
 * version, screen, paths, clipboard, opened URLs and the quit request. A test changes values
 * through the setters and reads them back through the matching getters, and one then checks that
 * Reset puts the defaults back. The URL and screen size tests compare against a fresh state
 * without calling Reset themselves, so they depend on values from earlier tests not reaching them.
 */
#include "engine/app/application.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "engine/context/context.h"
#include "tests/support/log_capture.h"

namespace engine {
namespace {

// Members are built in order and destroyed in reverse, so the log capture is in place before the
// context starts and outlasts its teardown.
class ApplicationTest : public ::testing::Test {
 protected:
  morna_test::LogCapture m_log;
  Context m_Context;
};

// The values set here differ from the defaults, and most are read back first. Otherwise the checks
// after Reset could pass with setters that do nothing.
TEST_F(ApplicationTest, ResetRestoresDefaults) {
  Application::setPlatform(Platform::Android);
  Application::setVersion("2.3.4");
  Application::setDeviceModel("Pixel 7");
  Application::setScreenSize(720, 1280);
  Application::setSystemLanguage(SystemLanguage::German);
  Application::setInternetReachability(NetworkReachability::NotReachable);
  Application::setPersistentDataPath("/w");
  Application::setDataPath("/d");
  Application::OpenURL("https://example.com");
  Application::setClipboard("copied");
  // Quit records a request and returns, which is why the test can carry on and query it.
  Application::Quit();

  EXPECT_EQ(Application::platform(), Platform::Android);
  EXPECT_EQ(Application::version(), "2.3.4");
  EXPECT_EQ(Application::deviceModel(), "Pixel 7");
  EXPECT_EQ(Application::screenWidth(), 720);
  EXPECT_EQ(Application::screenHeight(), 1280);
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::German);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::NotReachable);
  EXPECT_EQ(Application::clipboard(), "copied");
  EXPECT_TRUE(Application::quitRequested());

  Application::Reset();
  EXPECT_EQ(Application::platform(), Platform::Desktop);
  EXPECT_EQ(Application::version(), "1.0.0");
  EXPECT_EQ(Application::deviceModel(), "desktop");
  EXPECT_EQ(Application::screenWidth(), 1080);
  EXPECT_EQ(Application::screenHeight(), 1920);
  EXPECT_EQ(Application::systemLanguage(), SystemLanguage::English);
  EXPECT_EQ(Application::internetReachability(), NetworkReachability::ViaLocalArea);
  EXPECT_EQ(Application::persistentDataPath(), "");
  EXPECT_EQ(Application::dataPath(), "");
  EXPECT_TRUE(Application::openedUrls().empty());
  EXPECT_EQ(Application::clipboard(), "");
  EXPECT_FALSE(Application::quitRequested());
}

TEST_F(ApplicationTest, MobilePlatforms) {
  struct Case {
    Platform platform;
    bool mobile;
    bool editor;
  };
  // Editor and Desktop are both not mobile, but only Editor counts as the editor, so the two
  // queries are not opposites of each other.
  const Case cases[] = {{Platform::Android, true, false},
                        {Platform::IOS, true, false},
                        {Platform::Editor, false, true},
                        {Platform::Desktop, false, false}};
  for (const Case& c : cases) {
    Application::setPlatform(c.platform);
    EXPECT_EQ(Application::isMobilePlatform(), c.mobile) << PlatformName(c.platform);
    EXPECT_EQ(Application::isEditor(), c.editor) << PlatformName(c.platform);
  }
}

TEST_F(ApplicationTest, PathSettersStripTrailingSlashes) {
  struct Case {
    const char* in;
    const char* out;
  };
  // Repeated slashes at the end go together, as "/data//" shows. A lone "/" must stay, since
  // stripping it would turn the root directory into an empty path.
  const Case cases[] = {{"/home/u/.local/share/morna/", "/home/u/.local/share/morna"},
                        {"/data//", "/data"},
                        {"relative/dir", "relative/dir"},
                        {"/", "/"},
                        {"", ""}};
  for (const Case& c : cases) {
    Application::setPersistentDataPath(c.in);
    Application::setDataPath(c.in);
    EXPECT_EQ(Application::persistentDataPath(), c.out) << c.in;
    EXPECT_EQ(Application::dataPath(), c.out) << c.in;
  }
}

TEST_F(ApplicationTest, OpenUrlLogsAndRecords) {
  Application::OpenURL("market://details?id=com.example");
  Application::OpenURL("https://example.com/a");
  // An empty URL is neither recorded nor logged as opened, and gives one warning instead. The
  // exact counts below would expose an extra entry.
  Application::OpenURL("");
  EXPECT_EQ(Application::openedUrls(),
            (std::vector<std::string>{"market://details?id=com.example", "https://example.com/a"}));
  EXPECT_TRUE(m_log->Contains(LogLevel::Info, "open url: market://details?id=com.example"));
  EXPECT_TRUE(m_log->Contains(LogLevel::Info, "open url: https://example.com/a"));
  EXPECT_EQ(m_log->Count(LogLevel::Info), 2u);
  EXPECT_EQ(m_log->Count(LogLevel::Warning), 1u);
}

TEST_F(ApplicationTest, RejectsNonPositiveScreenSize) {
  EXPECT_THROW(Application::setScreenSize(0, 100), std::invalid_argument);
  // The other argument is valid in both calls. The defaults checked below therefore show that a
  // refused call stores neither dimension, not even the good one.
  EXPECT_THROW(Application::setScreenSize(100, -1), std::invalid_argument);
  EXPECT_EQ(Application::screenWidth(), 1080);
  EXPECT_EQ(Application::screenHeight(), 1920);
}

}  // namespace
}  // namespace engine
