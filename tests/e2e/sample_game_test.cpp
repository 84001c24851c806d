// The sample game as its team checks it: its modules pass luacheck with the generated config,
// its self-test suite (StreamingAssets/lua/selftest) passes in a real run against a local game
// server, and a syntax error in one of its modules is reported while the game goes on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;
using testsupport::ShellQuote;

const std::string kMorna = std::string(MORNA_BINARY_DIR) + "/morna";

// Lines of `text` that start with `prefix` and not with any of `allowed`.
std::string LinesStartingWith(const std::string& text, const std::string& prefix,
                              const std::string& allowed) {
  std::string found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with(prefix) && (allowed.empty() || !line.starts_with(allowed))) {
      found += line + "\n";
    }
  }
  return found;
}

// A copy of the built sample game whose packed scripts may be changed; the packed list is
// written again afterwards, since the first start copies what it names.
class SampleGameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::copy(fs::path(MORNA_BINARY_DIR) / "game", game_, fs::copy_options::recursive);
  }

  void WriteScript(const std::string& name, const std::string& text) {
    std::ofstream(lua_ / name, std::ios::trunc) << text;
  }

  std::string Relist() const {
    return kMorna + " filelist " + ShellQuote((game_ / "StreamingAssets").string()) +
           " >/dev/null && ";
  }

  std::string RunGame(const std::string& extra) const {
    return kMorna + " run " + ShellQuote(game_.string()) + " --storage " +
           ShellQuote((scratch_.path() / "storage").string()) + " " + extra;
  }

  morna_test::ScratchDir scratch_;
  fs::path game_ = scratch_.path() / "game";
  fs::path lua_ = game_ / "StreamingAssets" / "lua";
};

TEST(SampleGameLintTest, EveryModulePassesLuacheckWithTheGeneratedConfig) {
  if (RunProcess("command -v luacheck").exitCode != 0) {
    GTEST_SKIP() << "luacheck is not installed";
  }
  const std::string config = std::string(MORNA_BINARY_DIR) + "/luacheckrc";
  const auto result =
      RunProcess("cd " + ShellQuote(MORNA_SOURCE_DIR) + " && " + kMorna + " api --luacheck " +
                 ShellQuote(config) + " && luacheck --no-color --config " + ShellQuote(config) +
                 " game/content/StreamingAssets/lua");
  EXPECT_EQ(result.exitCode, 0) << result.output << result.errors;
  EXPECT_NE(result.output.find("0 warnings / 0 errors"), std::string::npos) << result.output;
}

// The suite starts the game as its main module does, runs each check in turn (the input script
// presses the shop button while "buttons" waits for it) and quits. The local server answers the
// login and the server time; its missing control file is the start-up sequence's own error.
TEST_F(SampleGameTest, TheSelfTestPassesEveryCheck) {
  WriteScript("luaMain.lua", "require(\"selftest/main\")\n");
  const fs::path input = scratch_.path() / "input.json";
  std::ofstream(input) << R"({"events": [
    {"time": 5.0, "type": "click", "path": "Canvas/Menu/btn_shop"}]})";
  const fs::path serveLog = scratch_.path() / "serve.log";
  const std::string command =
      Relist() + kMorna + " serve " + ShellQuote(scratch_.path().string()) +
      " --port 0 --answers " + ShellQuote((game_ / "server-answers.json").string()) + " 2> " +
      ShellQuote(serveLog.string()) + " & server=$!; " +
      "for i in $(seq 100); do port=$(sed -n 's|.*127.0.0.1:\\([0-9]*\\)/.*|\\1|p' " +
      ShellQuote(serveLog.string()) + "); [ -n \"$port\" ] && break; sleep 0.05; done; " +
      RunGame("--frames 1500 --dt 0.02 --input " + ShellQuote(input.string()) + " --sdk-sim " +
              ShellQuote(std::string(MORNA_SOURCE_DIR) + "/game/sdk-sim.json") +
              " --set AD_LINK_SERVICE=http://127.0.0.1:$port/ad-link"
              " --set UPDATE_URL=http://127.0.0.1:$port/update_control.txt"
              " --set GAME_SERVER_URL=http://127.0.0.1:$port") +
      "; code=$?; kill $server; wait $server; exit $code";
  const auto result = RunProcess(command);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(LinesStartingWith(result.errors, "exception: ", ""), "") << result.errors;
  EXPECT_EQ(LinesStartingWith(result.errors, "error: ", "error: request update_control.txt : "), "")
      << result.errors;
  EXPECT_EQ(LinesStartingWith(result.errors, "info: selftest: FAILED", ""), "") << result.errors;
  const std::string summary = LinesStartingWith(result.errors, "info: selftest: ", "");
  const std::string last = summary.substr(summary.rfind("info: selftest: ", summary.size() - 2));
  EXPECT_EQ(last,
            "info: selftest: 17 of 17 passed: resources, pools, events, prefs, audio, "
            "notifications, sdk, server, servertime, delay, tweens, list, buttons, level, "
            "particles, door, diagnostics\n")
      << result.errors;
}

// A module with a syntax error fails the require that loads it: the error names the file and
// line, init stops there, and the frames go on calling the main module.
TEST_F(SampleGameTest, ASyntaxErrorInAModuleIsReportedAndTheGameGoesOn) {
  WriteScript("game/shop.lua",
              "-- the shop\nlocal shop = {}\nfunction shop.open(\n  return shop\n");
  const auto result =
      RunProcess(Relist() + RunGame("--frames 40 --dt 0.02 --fast"
                                    " --set AD_LINK_SERVICE=http://127.0.0.1:9/link"
                                    " --set UPDATE_URL=http://127.0.0.1:9/update_control.txt"));
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  // One exception line, the Lua message and traceback on the lines below it.
  const std::size_t at = result.errors.find("exception: ");
  ASSERT_NE(at, std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("exception: ", at + 1), std::string::npos) << result.errors;
  const std::string report =
      result.errors.substr(at, result.errors.find("stack traceback", at) - at);
  EXPECT_NE(report.find("game/shop.lua':"), std::string::npos) << report;
  EXPECT_NE(report.find("game/shop.lua:4: <name> or '...' expected near 'return'"),
            std::string::npos)
      << report;
  // Frame 10 of the main module still runs.
  EXPECT_NE(result.errors.find("info: ui_main was unloaded; the hud is still Hud(Clone)\n"),
            std::string::npos)
      << result.errors;
}

}  // namespace
