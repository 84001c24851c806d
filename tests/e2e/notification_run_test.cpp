// Local notifications through the real binary: a run launched from a notification
// (--launch-notification) that schedules one and goes to the background, then a second run
// over the same storage that gets it back from notifications.bin.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

std::string ReadText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(NotificationRunTest, ALaunchNotificationAndPendingNotificationsAcrossRuns) {
  const morna_test::ScratchDir scratch;
  const std::filesystem::path root = scratch.path();
  std::filesystem::create_directories(root / "game");
  std::filesystem::create_directories(root / "storage" / "morna" / "lua");
  std::ofstream(root / "game" / "project.json")
      << R"({"name": "notification-e2e", "firstScene": "main.json"})";
  std::ofstream(root / "game" / "main.json") << R"({"objects": [{"name": "Main", "components": [
      {"type": "CMain"}, {"type": "CFrameworkAutoStart"}]}]})";
  // Run 1 schedules a notification for 2100 and leaves; run 2 leaves again with what it got
  // back, so that what the second run restored is scheduled once more.
  std::ofstream(root / "storage" / "morna" / "lua" / "luaMain.lua") << R"(
configMgr = {}
luaMain = {}
function luaMain:init()
  local sdk = CLocalNotificationSDK.Instance
  print("launch [" .. sdk:GetLaunchType() .. "]")
  if sdk:GetLaunchType() ~= "" then
    sdk:AddNotification("castle", "3", "Castle", "ready", 4102444800)
  end
  sdk:OnExitGame()
  engine.Application.Quit()
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)";
  const std::string run = std::string(MORNA_BINARY_DIR) + "/morna run " +
                          ShellQuote((root / "game").string()) + " --storage " +
                          ShellQuote((root / "storage").string()) + " --dt 0.02 --frames 50";
  const std::filesystem::path scheduled = root / "storage" / "notifications-scheduled.json";

  auto first = RunProcess(run + " --launch-notification castle_3");
  EXPECT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_NE(first.errors.find("info: launch [castle_3]"), std::string::npos) << first.errors;
  EXPECT_NE(first.errors.find("java: com.sdk.analytics.VeltrixAnalyticsBridge.VeltrixCustomEvent"),
            std::string::npos);
  EXPECT_NE(first.errors.find("error: 创建推送计划ready"), std::string::npos) << first.errors;
  EXPECT_NE(ReadText(scheduled).find("\"data\": \"castle_3\""), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(root / "storage" / "notifications.bin"));

  auto second = RunProcess(run);
  EXPECT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_NE(second.errors.find("info: launch []"), std::string::npos) << second.errors;
  EXPECT_NE(second.errors.find("error: 创建推送计划ready"), std::string::npos)
      << "the restored notification is scheduled again: " << second.errors;
  EXPECT_NE(ReadText(scheduled).find("\"title\": \"Castle\""), std::string::npos);
}

}  // namespace
