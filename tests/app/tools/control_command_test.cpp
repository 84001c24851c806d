/*
 * Checks the six-line control file from both ends: what the builder writes must be what the host's
 * own reader takes back. The helper supplies a valid Android set, and each test changes one part
 * of it before building. Bad values must come back as an error that names the option, not as text.
 * The last test goes through the command line, where parsing itself runs the command and writes
 * the file.
 */
#include "app/control_command.h"

#include <gtest/gtest.h>

#include "engine/log/log.h"
#include "host/prepare/control_file.h"
#include "tests/support/scratch_dir.h"

namespace app {
namespace {

// The defaults form a valid set, so a failing case can spoil one argument and leave the others
// good.
ControlOptions Android(std::string version = "1.2.0.5", std::string mode = "0",
                       std::string base = "https://cdn.example.com/kvrn/android",
                       std::string store = "market://details?id=com.example") {
  ControlOptions options;
  options.output = "unused";
  options.android = {std::move(version), std::move(mode), std::move(base), std::move(store)};
  return options;
}

TEST(ControlCommandTest, WritesSixLinesThatTheHostReadsBack) {
  ControlOptions options = Android();
  options.android.base += "/";  // a trailing "/" is dropped
  // No iOS base is given, so the fourth line repeats the Android one; version, mode and store
  // differ to show they are not copied.
  options.iosVersion = "1.2.0.6";
  options.iosMode = "1";
  options.iosStore = "itms-apps://apps.apple.com/app/id1";
  const auto text = BuildControlFile(options);
  ASSERT_TRUE(text) << text.error();
  EXPECT_EQ(*text,
            "1.2.0.5,0\n1.2.0.6,1\nhttps://cdn.example.com/kvrn/android\n"
            "https://cdn.example.com/kvrn/android\nmarket://details?id=com.example\n"
            "itms-apps://apps.apple.com/app/id1\n");

  // The sinks are out only while the host reads the text, and are reset before the checks so later
  // tests log as usual.
  engine::log::ClearSinks();
  host::HotUpdateInfo android, ios;
  host::ResolveServerInfo(*text, engine::Platform::Android, android);
  host::ResolveServerInfo(*text, engine::Platform::IOS, ios);
  engine::log::ResetSinks();
  EXPECT_EQ(android.serverVersionCode, "1.2.0.5");
  EXPECT_EQ(android.hotUpdateFilesUrl, "https://cdn.example.com/kvrn/android/files.txt");
  EXPECT_EQ(android.appStoreUrl, "market://details?id=com.example");
  EXPECT_EQ(ios.serverVersionCode, "1.2.0.6");
  EXPECT_EQ(ios.forcedUpdateState, 1);
  EXPECT_EQ(ios.appStoreUrl, "itms-apps://apps.apple.com/app/id1");
}

TEST(ControlCommandTest, RefusesValuesTheHostWouldMisread) {
  // Built apart because the helper sets only the Android values.
  ControlOptions badIos = Android();
  badIos.iosVersion = "1.2.0";
  const struct {
    const char* name;
    ControlOptions options;
    const char* error;
  } cases[] = {
      {"three parts", Android("1.2.0"), "--version \"1.2.0\" is not four integers"},
      {"letters", Android("1.2.x.5"), "is not four integers"},
      {"B of 100", Android("1.100.0.5"), "below 100"},
      {"mode abc", Android("1.2.0.5", "abc"), "--mode \"abc\" is not an integer"},
      {"empty base", Android("1.2.0.5", "0", "/"), "--base is empty"},
      {"line break", Android("1.2.0.5", "0", "http://a\nb"), "--base holds a line break"},
      {"ios version", badIos, "--ios-version"},
  };
  for (const auto& c : cases) {
    const auto text = BuildControlFile(c.options);
    EXPECT_FALSE(text) << c.name;
    const std::string& error = text.error();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
  }
}

TEST(ControlCommandTest, CommandLineWritesTheFile) {
  morna_test::ScratchDir dir;
  const std::string out = (dir / "update_control.txt").string();
  CLI::App cli;
  // Starts at -1, so the 0 below shows that the command really ran during parse.
  int exitCode = -1;
  AddControlCommand(cli, exitCode);
  // Only the base has an iOS value here; lines two and six must repeat the Android version, mode
  // and store.
  const char* argv[] = {"morna",   "control", "-o",         out.c_str(), "--version",
                        "1.2.0.5", "--mode",  "2",          "--base",    "http://h/a",
                        "--store", "s",       "--ios-base", "http://h/i"};
  cli.parse(static_cast<int>(std::size(argv)), argv);
  EXPECT_EQ(exitCode, 0);
  EXPECT_EQ(morna_test::ReadAll(out), "1.2.0.5,2\n1.2.0.5,2\nhttp://h/a\nhttp://h/i\ns\ns\n");

  // A fresh parser, so that no option from the first parse counts as given.
  CLI::App missing;
  AddControlCommand(missing, exitCode);
  const char* noVersion[] = {"morna", "control", "-o", out.c_str(), "--mode", "0"};
  EXPECT_THROW(missing.parse(static_cast<int>(std::size(noVersion)), noVersion),
               CLI::RequiredError);
}

}  // namespace
}  // namespace app
