#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_process.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

// Lines of `text` that start with `prefix`.
int CountLines(const std::string& text, const std::string& prefix) {
  int count = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t end = text.find('\n', pos);
    if (text.compare(pos, prefix.size(), prefix) == 0) ++count;
    if (end == std::string::npos) break;
    pos = end + 1;
  }
  return count;
}

const std::string kMorna = std::string(MORNA_BINARY_DIR) + "/morna";
const std::string kSampleGame = std::string(MORNA_BINARY_DIR) + "/game";

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() /
            ("morna_e2e_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "storage");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string Run(const std::string& gameDir, const std::string& extra) {
    return kMorna + " run " + ShellQuote(gameDir) + " --storage " +
           ShellQuote((root_ / "storage").string()) + " " + extra;
  }

  std::filesystem::path root_;
};

TEST_F(RunTest, SampleGameRunsThreeFixedFramesAndExitsZero) {
  auto result = RunProcess(Run(kSampleGame, "--frames 3 --dt 0.02"));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("error:"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("exception:"), std::string::npos) << result.errors;
}

TEST_F(RunTest, FixedFramesArePacedToWallTimeUnlessFast) {
  const auto start = std::chrono::steady_clock::now();
  auto paced = RunProcess(Run(kSampleGame, "--frames 10 --dt 0.05"));
  const double pacedSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(paced.exitCode, 0) << paced.errors;
  EXPECT_GE(pacedSeconds, 0.5);

  auto fast = RunProcess(Run(kSampleGame, "--frames 10 --dt 5 --fast"));
  EXPECT_EQ(fast.exitCode, 0) << fast.errors;
}

TEST_F(RunTest, BadGameFoldersGiveOneErrorLineAndANonZeroExit) {
  const auto broken = root_ / "broken";
  const auto noScene = root_ / "noscene";
  std::filesystem::create_directories(broken);
  std::filesystem::create_directories(noScene);
  std::ofstream(broken / "project.json") << "{ not json";
  std::ofstream(noScene / "project.json") << R"({"firstScene": "scenes/missing.scene.json"})";
  const auto badScene = root_ / "badscene";
  std::filesystem::create_directories(badScene);
  std::ofstream(badScene / "project.json") << R"({"firstScene": "main.json"})";
  std::ofstream(badScene / "main.json") << R"({"objects": [ {"name": )";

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

TEST_F(RunTest, BadOptionsAreRefused) {
  for (const std::string extra :
       {"--platform symbian --frames 1", "--screen 100 --frames 1", "--language Klingon --frames 1",
        "--set NO_SUCH=1 --frames 1", "--set UPDATE_URL=ftp://x --frames 1", "--frames 0"}) {
    auto result = RunProcess(Run(kSampleGame, extra + " --fast"));
    EXPECT_NE(result.exitCode, 0) << extra;
  }
}

}  // namespace
