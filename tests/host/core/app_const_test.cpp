/*
 * Checks the settings that CAppConst holds and the paths and addresses it derives: folders built
 * from the application's paths, the time-stamped update address, the defaults, and settings
 * applied singly or from a file. Tests set and read the values through the class itself, without
 * an object, inside a fixture that first builds an engine context and a host context. A refused
 * value shows as a non-empty message from ApplySetting, or as an error line in the log capture
 * when it comes from a file.
 */
#include "host/core/app_const.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "host/core/host_context.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

class AppConstTest : public ::testing::Test {
 protected:
  // Members are built in this order and destroyed in reverse, so the log capture is in place while
  // both contexts come and go.
  morna_test::LogCapture sink_;
  engine::Context m_Context;
  HostContext m_HostContext;
};

TEST_F(AppConstTest, StoragePathsFollowTheWritableFolder) {
  engine::Application::setPersistentDataPath("/home/u/w");
  // The first two paths end in a slash and the data folder does not, which matters to code that
  // appends a file name.
  EXPECT_EQ(CAppConst::AssetBundleRootPath(), "/home/u/w/morna/");
  EXPECT_EQ(CAppConst::LuaFilePath(), "/home/u/w/morna/lua/");
  EXPECT_EQ(CAppConst::DataFileFolderPath(), "/home/u/w/data");
}

TEST_F(AppConstTest, PackedContentPathByPlatform) {
  engine::Application::setDataPath("/data/app/base.apk");
  // One data path gives three forms: Android wraps it as a jar address pointing inside the
  // package, iOS appends Raw, and the editor and desktop share StreamingAssets.
  const struct {
    engine::Platform platform;
    std::string expected;
  } cases[] = {
      {engine::Platform::Android, "jar:file:///data/app/base.apk!/assets/"},
      {engine::Platform::IOS, "/data/app/base.apk/Raw/"},
      {engine::Platform::Editor, "/data/app/base.apk/StreamingAssets/"},
      {engine::Platform::Desktop, "/data/app/base.apk/StreamingAssets/"},
  };
  for (const auto& c : cases) {
    engine::Application::setPlatform(c.platform);
    EXPECT_EQ(CAppConst::AppContentPath(), c.expected);
  }
}

TEST_F(AppConstTest, RealHotUpdateUrlAppendsMillisecondsAndItsSetterStoresUnchanged) {
  CAppConst::UPDATE_URL = "https://h.example/kvrn/kvrn_online_hotupdate/update_control.txt";
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  const std::string first = CAppConst::RealHotUpdateUrl();
  // The stamp counts milliseconds, so without this pause both calls could fall in the same one and
  // give equal addresses.
  std::this_thread::sleep_for(std::chrono::milliseconds(3));
  const std::string second = CAppConst::RealHotUpdateUrl();

  const std::string prefix = CAppConst::UPDATE_URL + "?";
  ASSERT_TRUE(first.starts_with(prefix));
  ASSERT_TRUE(second.starts_with(prefix));
  EXPECT_NE(first, second);
  const long long stamp = std::stoll(first.substr(prefix.size()));
  EXPECT_GE(stamp, before);
  // The two seconds of slack allow for a slow machine between reading `before` and the call.
  EXPECT_LE(stamp, before + 2000);
  // std::stoll stops quietly at the first non-digit, so this check is what proves that nothing
  // follows the number.
  EXPECT_EQ(first.find_first_not_of("0123456789", prefix.size()), std::string::npos);

  CAppConst::setRealHotUpdateUrl("https://other.example/x.txt");
  EXPECT_EQ(CAppConst::UPDATE_URL, "https://other.example/x.txt");
}

TEST_F(AppConstTest, DefaultsHaveTheirFixedForms) {
  EXPECT_EQ(CAppConst::ENCODE_KEY(), "plumTide");
  EXPECT_FALSE(CAppConst::REVIEW_STATE);
  EXPECT_TRUE(CAppConst::DYNAMIC_PARAM_URL.starts_with("https://"));
  EXPECT_NE(CAppConst::DYNAMIC_PARAM_URL.find("/ServerLink/server/getUrl4codeAndType?code="),
            std::string::npos);
  EXPECT_TRUE(CAppConst::DYNAMIC_PARAM_URL.ends_with("&type=all"));
  EXPECT_EQ(CAppConst::adLinkCode().size(), 36u);
  EXPECT_NE(CAppConst::UPDATE_URL.find("/kvrn/kvrn_online_hotupdate/update_control.txt"),
            std::string::npos);
  EXPECT_TRUE(CAppConst::GAME_SERVER_URL.starts_with("https://"));
}

TEST_F(AppConstTest, ApplySettingValidatesEachKind) {
  // The refused link codes fail for different reasons: the first has 35 characters instead of 36,
  // the second has 36 but its dashes are misplaced. For the key, eight characters pass and seven
  // do not. Numeric settings refuse zero seconds, a unit suffix and a negative size.
  const struct {
    const char* name;
    const char* value;
    bool accepted;
  } cases[] = {
      {"UPDATE_URL", "http://127.0.0.1:8080/update_control.txt", true},
      {"UPDATE_URL", "ftp://x", false},
      {"GAME_SERVER_URL", "https://g.example", true},
      {"AD_LINK_CODE", "01234567-89ab-cdef-0123-456789ABCDEF", true},
      {"AD_LINK_CODE", "01234567-89ab-cdef-0123-456789ABCDE", false},
      {"AD_LINK_CODE", "0123456789ab-cdef-0123-456789ABCDEF-", false},
      {"ENCODE_KEY", "abcdefgh", true},
      {"ENCODE_KEY", "abcdefg", false},
      {"REVIEW_STATE", "true", true},
      {"REVIEW_STATE", "yes", false},
      {"HOTUPDATE_LOW_SPEED_BYTES", "512", true},
      {"HOTUPDATE_LOW_SPEED_SECONDS", "0", false},
      {"HOTUPDATE_MAX_LIST_BYTES", "64MiB", false},
      {"HOTUPDATE_MAX_LIST_BYTES", "-1", false},
      {"NO_SUCH", "x", false},
  };
  for (const auto& c : cases) {
    HostContext perCase;
    EXPECT_EQ(CAppConst::ApplySetting(c.name, c.value).empty(), c.accepted)
        << c.name << "=" << c.value;
  }
}

TEST_F(AppConstTest, AdLinkPartsRebuildTheDynamicAddressUnlessItIsGiven) {
  ASSERT_EQ(CAppConst::ApplySetting("AD_LINK_SERVICE", "https://a.example/p"), "");
  ASSERT_EQ(CAppConst::ApplySetting("AD_LINK_CODE", "aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee"), "");
  // Expected is the service address, then `?code=` with the code, then `&type=all`, so both calls
  // above must have taken effect.
  EXPECT_EQ(CAppConst::DYNAMIC_PARAM_URL,
            "https://a.example/p?code=aaaaaaaa-bbbb-cccc-dddd-eeeeeeeeeeee&type=all");
}

TEST_F(AppConstTest, SettingsFileAppliesGoodEntriesAndReportsBadOnes) {
  const morna_test::ScratchDir scratch;
  const std::filesystem::path dir = scratch.path();
  const auto file = dir / "settings.json";
  {
    std::ofstream out(file);
    out << R"({"UPDATE_URL": "http://127.0.0.1:9/u.txt", "ENCODE_KEY": "short",
               "REVIEW_STATE": true, "BOGUS": "1"})";
  }
  EXPECT_FALSE(CAppConst::ApplySettingsFile(file));
  EXPECT_EQ(CAppConst::UPDATE_URL, "http://127.0.0.1:9/u.txt");
  EXPECT_TRUE(CAppConst::REVIEW_STATE);
  EXPECT_EQ(CAppConst::ENCODE_KEY(), "plumTide");
  // One error is for the key, which has five characters, and one for the unknown name. The two
  // good entries apply although the call returns false.
  EXPECT_EQ(sink_->Count(engine::LogLevel::Error), 2);
  EXPECT_TRUE(sink_->Contains(engine::LogLevel::Error, "BOGUS"));

  {
    std::ofstream out(file);
    out << "[1, 2";
  }
  HostContext fresh;
  const std::string before = CAppConst::UPDATE_URL;
  EXPECT_FALSE(CAppConst::ApplySettingsFile(file));
  EXPECT_EQ(CAppConst::UPDATE_URL, before);

  {
    std::ofstream out(file);
    // 1e999 is beyond the range of a double, so reading the file fails as a whole and the valid
    // address before it must not be applied either.
    out << R"({"UPDATE_URL": "http://a", "REVIEW_STATE": 1e999})";
  }
  EXPECT_FALSE(CAppConst::ApplySettingsFile(file));
  EXPECT_EQ(CAppConst::UPDATE_URL, before) << "an unreadable file changes nothing";
  EXPECT_TRUE(sink_->Contains(engine::LogLevel::Error, file.string()));

  // A missing file counts as success, unlike one that exists and cannot be parsed.
  EXPECT_TRUE(CAppConst::ApplySettingsFile(dir / "missing.json"));
}

}  // namespace
}  // namespace host
