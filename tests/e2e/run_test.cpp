/*
 * Runs the built morna binary through a shell, against the sample game and hand-made game folders,
 * and judges a run by its exit code, its log and the files it leaves. The RunTest fixture gives
 * each test its own scratch folder with an empty storage folder; Run turns a game folder and
 * options into a command line, and RunProcess carries it out. The log is read from the errors
 * stream, by substring search or with CountLines. Where a second run depends on what the first
 * left in storage, both happen in one test and in that order.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

// Lines of `text` that start with `prefix`.
int CountLines(const std::string& text, const std::string& prefix) {
  // "error: a\ninfo: b\nerror: c" with prefix "error: " gives 2. The last line counts with or
  // without its newline, and empty text gives 0.
  int count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find('\n', pos);
    if (text.compare(pos, prefix.size(), prefix) == 0) {
      ++count;
    }
    if (end == std::string::npos) {
      break;
    }
    pos = end + 1;
  }
  return count;
}

// A file that cannot be opened reads as an empty string, not as an error.
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const std::string kMorna = std::string(MORNA_BINARY_DIR) + "/morna";
const std::string kSampleGame = std::string(MORNA_BINARY_DIR) + "/game";

// GoogleTest builds a new fixture object for each test, so no storage carries over from one test
// to another.
class RunTest : public ::testing::Test {
 protected:
  // The storage folder exists before any run; the bad-folder test also uses it as a folder without
  // a project.json.
  void SetUp() override { std::filesystem::create_directories(root_ / "storage"); }

  // `extra` goes in unquoted so that it can hold several options; a caller that puts a path in it
  // must quote that path itself.
  std::string Run(const std::string& gameDir, const std::string& extra) {
    return kMorna + " run " + ShellQuote(gameDir) + " --storage " +
           ShellQuote((root_ / "storage").string()) + " " + extra;
  }

  // Must stay declared before root_, whose initializer calls scratch_.path(); members are
  // initialized in declaration order.
  morna_test::ScratchDir scratch_;
  std::filesystem::path root_ = scratch_.path();
};

TEST_F(RunTest, SampleGameRunsThreeFixedFramesAndExitsZero) {
  auto result = RunProcess(Run(kSampleGame, "--frames 3 --dt 0.02"));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("exception:"), std::string::npos) << result.errors;
}

// No ad-link service and no hot-update server answer: the sample extracts its packed content on
// the first start, finds no control file, launches with its own version, and its scripts load a
// bundle; the second start extracts nothing.
TEST_F(RunTest, SampleGameFirstStartExtractsAndLaunchesSecondStartDoesNot) {
  // Ends with "--sdk-record " and its space, so each run appends its own quoted record path as
  // that option's value. 150 frames of 0.02 s make 3 s of game time, enough for start-up to reach
  // the scripts.
  const std::string offline =
      "--frames 150 --dt 0.02 --set AD_LINK_SERVICE=http://127.0.0.1:9/link "
      "--set UPDATE_URL=http://127.0.0.1:9/update_control.txt --sdk-record ";
  const auto firstRecord = root_ / "first.jsonl";
  auto first = RunProcess(Run(kSampleGame, offline + ShellQuote(firstRecord.string())));
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  // Taken together, the two counts say that the failed control file request is the one and only
  // error line.
  EXPECT_EQ(CountLines(first.errors, "error: "), 1) << first.errors;
  EXPECT_EQ(CountLines(first.errors, "error: request update_control.txt : "), 1) << first.errors;
  EXPECT_EQ(first.errors.find("exception:"), std::string::npos) << first.errors;
  // Each text ends in a newline, so a longer line, such as a version with more digits, does not
  // match. The order of the lines is not checked.
  for (const char* line :
       {"info: 本地版本号: 1.2.0.3\n", "info: 服务器版本: 1.2.0.3\n",
        "info: luaMain.init: the sample game is running on morna\n",
        "info: ui_main says: Hello from the ui_main bundle.\n",
        "info: common was loaded with it: morna sample\n", "info: the hud has 2 children\n",
        "info: ui_main was unloaded; the hud is still Hud(Clone)\n"}) {
    EXPECT_NE(first.errors.find(line), std::string::npos) << line << "\n" << first.errors;
  }
  const std::string firstCalls = Slurp(firstRecord);
  EXPECT_NE(firstCalls.find("initid,2"), std::string::npos) << firstCalls;  // extraction began
  EXPECT_NE(firstCalls.find("initid,3"), std::string::npos) << firstCalls;  // and ended
  EXPECT_NE(firstCalls.find("\"dot_2\""), std::string::npos) << firstCalls;
  EXPECT_TRUE(std::filesystem::exists(root_ / "storage" / "morna" / "lua" / "luaMain.lua"));
  // An exact comparison: even a newline at the end of version.txt would fail it.
  EXPECT_EQ(Slurp(root_ / "storage" / "morna" / "version.txt"), "1.2.0.3");

  // A separate record file keeps the first run's "initid,2" out of the search below, while the
  // storage folder is the same one, already filled.
  const auto secondRecord = root_ / "second.jsonl";
  auto second = RunProcess(Run(kSampleGame, offline + ShellQuote(secondRecord.string())));
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  const std::string secondCalls = Slurp(secondRecord);
  EXPECT_EQ(secondCalls.find("initid,2"), std::string::npos) << secondCalls;
  EXPECT_NE(second.errors.find("info: luaMain.init"), std::string::npos) << second.errors;
}

TEST_F(RunTest, FixedFramesArePacedToWallTimeUnlessFast) {
  // A steady clock cannot jump when the system time is set during the run.
  const auto start = std::chrono::steady_clock::now();
  auto paced = RunProcess(Run(kSampleGame, "--frames 10 --dt 0.05"));
  const double pacedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(paced.exitCode, 0) << paced.errors;
  // 10 frames of 0.05 s take at least 0.5 s. Process start-up is in the measured time too, so only
  // a lower bound is exact here.
  EXPECT_GE(pacedSeconds, 0.5);

  // Paced to wall time, these 10 frames of 5 s would take 50 s.
  auto fast = RunProcess(Run(kSampleGame, "--frames 10 --dt 5 --fast"));
  EXPECT_EQ(fast.exitCode, 0) << fast.errors;
}

TEST_F(RunTest, BadGameFoldersGiveOneErrorLineAndANonZeroExit) {
  const auto broken = root_ / "broken";
  const auto noScene = root_ / "noscene";
  std::filesystem::create_directories(broken);
  std::filesystem::create_directories(noScene);
  // The temporary stream closes at the end of the statement, so the text is on disk before any run
  // reads it.
  std::ofstream(broken / "project.json") << "{ not json";
  std::ofstream(noScene / "project.json") << R"({"firstScene": "scenes/missing.scene.json"})";
  // Here the project file is valid and the scene it names exists, but its JSON breaks off inside
  // an object.
  const auto badScene = root_ / "badscene";
  std::filesystem::create_directories(badScene);
  std::ofstream(badScene / "project.json") << R"({"firstScene": "main.json"})";
  std::ofstream(badScene / "main.json") << R"({"objects": [ {"name": )";

  // `mentions` is a piece of the message that tells this failure from the others, so a folder
  // refused for the wrong reason fails the test.
  const struct {
    std::string dir;
    std::string mentions;
  } cases[] = {
      {(root_ / "nowhere").string(), "game folder not found"},
      {root_.string() + "/storage", "project.json"},
      {broken.string(), "not a JSON object"},
      {noScene.string(), "missing.scene.json"},
      {badScene.string(), "main.json"},
  };
  for (const auto& c : cases) {
    auto result = RunProcess(Run(c.dir, "--frames 1 --fast"));
    EXPECT_NE(result.exitCode, 0) << c.dir;
    EXPECT_EQ(CountLines(result.errors, "error: "), 1) << result.errors;
    EXPECT_NE(result.errors.find(c.mentions), std::string::npos) << result.errors;
  }
}

TEST_F(RunTest, FreshEmptiesTheStorageFolderFirst) {
  // Placed below the storage folder's top level, so the emptying has to reach into subfolders.
  const auto stale = root_ / "storage" / "morna" / "stale.txt";
  std::filesystem::create_directories(stale.parent_path());
  std::ofstream(stale) << "left from an earlier run";
  auto result = RunProcess(Run(kSampleGame, "--frames 2 --fast --fresh"));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::is_directory(root_ / "storage"));
}

TEST_F(RunTest, FreshRefusesAStorageFolderThatHoldsTheGame) {
  // A copy of the sample game, so that a wrong deletion harms nothing else.
  const auto parent = root_ / "games";
  const auto game = parent / "game";
  std::filesystem::create_directories(parent);
  std::filesystem::copy(kSampleGame, game, std::filesystem::copy_options::recursive);
  const auto project = game / "project.json";
  // The storage folder is the game folder itself or its parent, also spelt with a trailing slash,
  // "." or "..": games/game/.. is games, which holds the game.
  const struct {
    std::string storage;
    std::string gameDir;
  } cases[] = {
      {game.string(), game.string()},
      {game.string() + "/", game.string()},
      {parent.string(), game.string()},
      {(game / "..").string(), (game / "." / "").string()},
      {(root_ / "games" / ".." / "games").string(), game.string()},
  };
  for (const auto& c : cases) {
    // Built by hand because Run always passes the fixture's own storage folder.
    auto result = RunProcess(kMorna + " run " + ShellQuote(c.gameDir) + " --storage " +
                             ShellQuote(c.storage) + " --frames 1 --fast --fresh");
    EXPECT_NE(result.exitCode, 0) << c.storage;
    EXPECT_EQ(CountLines(result.errors, "error: "), 1) << result.errors;
    EXPECT_NE(result.errors.find("--fresh refuses"), std::string::npos) << result.errors;
    // Stops the test at once, since the remaining cases need the copy intact.
    ASSERT_TRUE(std::filesystem::exists(project)) << c.storage;
  }
  // A sibling whose name merely starts with the game's is not above it.
  const auto sibling = parent / "game-storage";
  auto result = RunProcess(kMorna + " run " + ShellQuote(game.string()) + " --storage " +
                           ShellQuote(sibling.string()) + " --frames 1 --fast --fresh");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_TRUE(std::filesystem::exists(project));
}

// A second run on a storage folder in use is refused, naming the first run's process; the
// first one's files are untouched and the folder is free again once it has ended.
TEST_F(RunTest, ASecondRunOnTheSameStorageIsRefused) {
  // The first run has no frame limit and goes to the background with its log discarded, so the
  // error count covers the second run alone. It must stay a simple command: only then is $! the
  // process id of morna itself, which the message names. The second run's exit code is saved
  // before echo overwrites $?, and becomes the shell's own.
  const std::string first =
      Run(kSampleGame, "--fast --set UPDATE_URL=http://127.0.0.1:9/u.txt") + " 2>/dev/null & " +
      "pid=$!; sleep 1; " + Run(kSampleGame, "--frames 1 --fast") +
      "; code=$?; echo \"first $pid\"; kill -TERM $pid; wait $pid; exit $code";
  auto result = RunProcess(first);
  EXPECT_EQ(result.exitCode, 1) << result.errors;
  EXPECT_EQ(CountLines(result.errors, "error: "), 1) << result.errors;
  // Skips the six characters of "first "; the search below cuts at the newline, so "first 4242\n"
  // gives "4242".
  const std::string pid = result.output.substr(result.output.find("first ") + 6);
  EXPECT_NE(result.errors.find("is in use by another run (process " +
                               pid.substr(0, pid.find('\n')) + ")"),
            std::string::npos)
      << result.errors << result.output;
  // The shell waited for the first run to end, so nothing holds the folder by now.
  auto again = RunProcess(Run(kSampleGame, "--frames 1 --fast"));
  EXPECT_EQ(again.exitCode, 0) << again.errors;
}

// Scripts see the storage and data folders as absolute paths without "." or ".." segments,
// however the command line spelt them.
TEST_F(RunTest, RelativeFoldersAreMadeAbsoluteAndNormal) {
  const auto game = root_ / "g";
  std::filesystem::copy(kSampleGame, game, std::filesystem::copy_options::recursive);
  // Appended, so the main module keeps its own code and prints the paths when it loads. This has
  // to come before the run, which extracts the packed scripts.
  std::ofstream(game / "StreamingAssets" / "lua" / "luaMain.lua", std::ios::app)
      << "\nprint('paths ' .. engine.Application.persistentDataPath .. ' ' .. "
         "engine.Application.dataPath)\n";
  // The cd makes the relative folders resolve against root_: ./g/../g/ becomes root_/g and
  // ./s/./x/.. becomes root_/s.
  auto result = RunProcess("cd " + ShellQuote(root_.string()) + " && " + kMorna +
                           " run ./g/../g/ --storage ./s/./x/.. --frames 150 --dt 0.02 --fast "
                           "--fresh --set AD_LINK_SERVICE=http://127.0.0.1:9/link "
                           "--set UPDATE_URL=http://127.0.0.1:9/u.txt");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  const std::string expected = "paths " + (root_ / "s").string() + " " + game.string();
  EXPECT_NE(result.errors.find(expected), std::string::npos) << result.errors;
}

TEST_F(RunTest, AnInterruptEndsAnEndlessRunCleanly) {
  // With --preserve-status, timeout returns the status of morna instead of its own 124. Death by
  // an unhandled TERM would show as 143, so 0 means the run ended itself.
  auto result = RunProcess("timeout --preserve-status -s TERM 3 " +
                           Run(kSampleGame, "--set UPDATE_URL=http://127.0.0.1:9/u.txt"));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("exception:"), std::string::npos) << result.errors;
}

TEST_F(RunTest, AnInterruptEndsALongFixedStepWait) {
  // Uninterrupted, three paced frames of 10 s would take 30 s.
  const auto start = std::chrono::steady_clock::now();
  auto result =
      RunProcess("timeout --preserve-status -s TERM 1 " + Run(kSampleGame, "--dt 10 --frames 3"));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // Ended inside the first 10-second frame. (The bound leaves room for a first start, which
  // copies the game's files, on a machine busy with other tests: that once took 4 s.)
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(9));
}

TEST_F(RunTest, BadOptionsAreRefused) {
  // Entries that test another option carry --frames 1, so a value accepted by mistake ends after
  // one frame instead of running on. The 10.5 sits just above the step of 10 that the test before
  // this one runs with.
  for (const std::string extra :
       {"--platform symbian --frames 1", "--screen 100 --frames 1", "--language Klingon --frames 1",
        "--set NO_SUCH=1 --frames 1", "--set UPDATE_URL=ftp://x --frames 1", "--frames 0",
        "--dt nan --frames 1", "--dt inf --frames 1", "--dt 1e10 --frames 1",
        "--dt 10.5 --frames 1", "--dt -1 --frames 1", "--dt 0 --frames 1", "--dt 0.1s --frames 1",
        "--screen 99999999999x1920 --frames 1", "--screen 1080x1920junk --frames 1",
        "--screen 0x5 --frames 1", "--screen -5x5 --frames 1", "--screen x1920 --frames 1"}) {
    auto result = RunProcess(Run(kSampleGame, extra + " --fast"));
    EXPECT_NE(result.exitCode, 0) << extra;
  }
}

}  // namespace
