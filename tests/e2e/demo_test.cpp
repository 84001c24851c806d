// `make run`'s demo: the sample game against its prepared hot update on a local server. The
// first start downloads the update (the release notes, the level pack, the shop's and the
// common bundle) and plays the updated game; the second downloads nothing.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

TEST(DemoTest, TheFirstStartDownloadsTheUpdateAndTheSecondDoesNot) {
  morna_test::ScratchDir scratch;
  // The demo plays a fixed number of paced frames: the first start, which downloads, gets more
  // of them so that a loaded machine still finishes the update within the run.
  const auto command = [&](int seconds) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY DEMO_SECONDS=" + std::to_string(seconds) +
           " DEMO_STORAGE=" + ShellQuote((scratch.path() / "storage").string()) + " " +
           ShellQuote(std::string(MORNA_SOURCE_DIR) + "/tools/run-demo") + " " +
           ShellQuote(MORNA_BINARY_DIR);
  };
  const auto first = RunProcess(command(8));
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_NE(first.errors.find("info: 服务器版本: 1.2.0.5\n"), std::string::npos) << first.errors;
  EXPECT_NE(first.errors.find("info: resources 1.2.0.5: downloaded by the hot update\n"),
            std::string::npos)
      << first.errors;
  EXPECT_NE(first.errors.find("files downloaded: 4, script errors: 0"), std::string::npos)
      << first.errors;

  const auto second = RunProcess(command(3));
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_NE(second.errors.find("info: resources 1.2.0.5"), std::string::npos) << second.errors;
  EXPECT_NE(second.errors.find("files downloaded: 0, script errors: 0"), std::string::npos)
      << second.errors;
}

}  // namespace
