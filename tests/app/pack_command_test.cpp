// The `pack` subcommand: its exit code, its one error line, and the bundles it leaves.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/pack_command.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a fresh source folder with one asset and a bundles.json that names one bundle.
// Tests that need another plan overwrite bundles.json before packing.
class PackCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(m_Dir / "src");
    std::ofstream(m_Dir / "src" / "hello.txt") << "hello";
    std::ofstream(m_Dir / "src" / "bundles.json")
        << R"({"bundles": {"Greetings": {"assets": ["hello.txt"]}}})";
  }

  // Runs the subcommand through the command-line parser, with m_Dir / "out" as the output folder.
  // The command stores its result in exitCode while parse runs, so -1 coming back means that it
  // never ran.
  int Run(const fs::path& source) {
    CLI::App cli;
    int exitCode = -1;
    app::AddPackCommand(cli, exitCode);
    // Named strings, because argv keeps only pointers into them and they must live until parse
    // returns.
    const std::string src = source.string();
    const std::string out = (m_Dir / "out").string();
    const char* argv[] = {"morna", "pack", src.c_str(), out.c_str()};
    cli.parse(4, argv);
    return exitCode;
  }

  // Must stay declared before m_Dir, which is initialised from its path; members are initialised
  // in order of declaration.
  morna_test::ScratchDir m_Scratch;
  fs::path m_Dir = m_Scratch.path();
};

TEST_F(PackCommandTest, ExitCodeTellsSuccessFromFailure) {
  EXPECT_EQ(Run(m_Dir / "src"), 0);
  // The plan says "Greetings", but the file name is the lower-case form. The second file,
  // StreamingAssets, does not take its name from the output folder, which is "out" here.
  EXPECT_TRUE(fs::is_regular_file(m_Dir / "out" / "greetings"));
  EXPECT_TRUE(fs::is_regular_file(m_Dir / "out" / "StreamingAssets"));

  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(m_Dir / "nowhere"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  // A search from the end that may only match at position 0 is a prefix test. With the newline
  // count below, it pins the output to one line starting with the command's name.
  EXPECT_EQ(err.rfind("morna pack: ", 0), 0u) << err;
  EXPECT_NE(err.find("bundles.json"), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
}

// Sources meant to break the packer: each is refused with a line that names the fault, and
// nothing is written.
TEST_F(PackCommandTest, HostileSourcesAreRefused) {
  // 300 nested arrays, on top of the objects around them, go past the limit of 256 levels that the
  // message names.
  const std::string deep = std::string(300, '[') + std::string(300, ']');
  // A sibling of src, so the link made below points outside the source folder although the link
  // itself is inside it.
  fs::create_directories(m_Dir / "elsewhere");
  std::ofstream(m_Dir / "elsewhere" / "secret.txt") << "secret";
  const struct {
    const char* what;
    std::string bundles;
    const char* error;
  } cases[] = {
      {"duplicate bundle key",
       "{\"bundles\": {\n  \"a\": {\"assets\": [\"hello.txt\"]},\n"
       "  \"a\": {\"assets\": [\"hello.txt\"]}\n}}",
       "key \"a\" is given twice, on lines 2 and 3"},
      {"link out of the source folder", R"({"bundles": {"a": {"assets": ["secret.txt"]}}})",
       "asset file secret.txt is refused: it is a link to a file outside the source folder"},
      {"non-ASCII case collision",
       R"({"bundles": {"\u00c4": {"assets": ["hello.txt"]}, "\u00e4": {"assets": ["hello.txt"]}}})",
       "have the same lower-case name"},
      {"NUL in a name", R"({"bundles": {"a\u0000b": {"assets": ["hello.txt"]}}})",
       "bundle name \"a\\x00b\" is refused"},
      {"deep nesting", R"({"bundles": {"a": {"assets": ["hello.txt"], "x": )" + deep + "}}}",
       "nested deeper than 256 levels"},
      {"unknown key", R"({"bundles": {"a": {"assets": ["hello.txt"], "dependancies": ["b"]}}})",
       "bundle a: unknown key \"dependancies\" (known: assets, dependencies)"},
      {"unknown component type", R"({"bundles": {"a": {"assets": ["t.template.json"]}}})",
       "bundle a: t.template.json: unknown component type \"Buton\""},
  };
  fs::create_symlink(m_Dir / "elsewhere" / "secret.txt", m_Dir / "src" / "secret.txt");
  // The root's Image is a known type and the misspelt one is on a child, so the check has to
  // descend into children to find it.
  std::ofstream(m_Dir / "src" / "t.template.json")
      << R"({"objects": [{"name": "t", "components": [{"type": "Image"}],)"
      << R"( "children": [{"name": "b", "components": [{"type": "Buton"}]}]}]})";
  for (const auto& c : cases) {
    std::ofstream(m_Dir / "src" / "bundles.json", std::ios::trunc) << c.bundles;
    const auto result = app::RunPack(m_Dir / "src", m_Dir / "out", false);
    ASSERT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error().find(c.error), std::string::npos) << c.what << ": " << result.error();
    // All cases share this output folder, so one that left it behind would make the later ones
    // fail here too.
    EXPECT_FALSE(fs::exists(m_Dir / "out")) << c.what;
  }
}

// Every problem is reported, not only the first, one line each, and each is told on its own
// line of standard error.
TEST_F(PackCommandTest, EveryProblemIsReported) {
  // Three faults at two levels: a misspelt key in each bundle and an unknown key beside "bundles".
  // That is why three lines are expected below.
  std::ofstream(m_Dir / "src" / "bundles.json", std::ios::trunc)
      << R"({"bundles": {"a": {"assets": ["hello.txt"], "dependancies": []},)"
      << R"( "b": {"assets": ["hello.txt"], "asets": []}}, "extra": 1})";
  testing::internal::CaptureStderr();
  EXPECT_EQ(Run(m_Dir / "src"), 1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 3) << err;
  for (const char* part : {"unknown key \"extra\"", "bundle a: unknown key \"dependancies\"",
                           "bundle b: unknown key \"asets\""}) {
    EXPECT_NE(err.find(std::string("morna pack: ")), std::string::npos) << err;
    EXPECT_NE(err.find(part), std::string::npos) << part << "\n" << err;
  }
}

// Packing into a content folder rewrites its packed list, so the first start copies the
// bundles it names.
TEST_F(PackCommandTest, PackingIntoAContentFolderRewritesItsFileList) {
  fs::create_directories(m_Dir / "game" / "StreamingAssets");
  // An entry for a bundle that the plan does not have; it shows whether the list is replaced or
  // merely added to.
  std::ofstream(m_Dir / "game" / "StreamingAssets" / "files.txt") << "old|0|0";
  // Parses by itself instead of through Run, which packs into "out" and not into a content folder.
  CLI::App cli;
  int exitCode = -1;
  app::AddPackCommand(cli, exitCode);
  const std::string src = (m_Dir / "src").string();
  const std::string out = (m_Dir / "game" / "StreamingAssets").string();
  const char* argv[] = {"morna", "pack", src.c_str(), out.c_str()};
  testing::internal::CaptureStderr();
  cli.parse(4, argv);
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(exitCode, 0);
  std::ifstream in(m_Dir / "game" / "StreamingAssets" / "files.txt");
  const std::string list{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  // The bar ends the name field, so these match whole list entries: the new bundle and the
  // StreamingAssets file are listed, and the old entry is gone.
  EXPECT_NE(list.find("greetings|"), std::string::npos) << list;
  EXPECT_NE(list.find("StreamingAssets|"), std::string::npos) << list;
  EXPECT_EQ(list.find("old|"), std::string::npos) << list;
}

}  // namespace
