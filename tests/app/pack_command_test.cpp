// The `pack` subcommand: its exit code, its one error line, and the bundles it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/pack_command.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_Dir / "src");
    std::ofstream(m_Dir / "src" / "hello.txt") << "hello";
    std::ofstream(m_Dir / "src" / "bundles.json")
        << R"({"bundles": {"Greetings": {"assets": ["hello.txt"]}}})";
  }

  int Run(const fs::path& source) {
    CLI::App cli;
    int exitCode = -1;
    app::AddPackCommand(cli, exitCode);
    const std::string src = source.string();
    const std::string out = (m_Dir / "out").string();
    const char* argv[] = {"morna", "pack", src.c_str(), out.c_str()};
    cli.parse(4, argv);
    return exitCode;
  }

  morna_test::ScratchDir m_Scratch;
  fs::path m_Dir = m_Scratch.path();
};

TEST_F(PackCommandTest, ExitCodeTellsSuccessFromFailure) {
  EXPECT_EQ(Run(m_Dir / "src"), 0);
  EXPECT_TRUE(fs::is_regular_file(m_Dir / "out" / "greetings"));
  EXPECT_TRUE(fs::is_regular_file(m_Dir / "out" / "StreamingAssets"));

  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(m_Dir / "nowhere"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err.rfind("morna pack: ", 0), 0u) << err;
  EXPECT_NE(err.find("bundles.json"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

}  // namespace
