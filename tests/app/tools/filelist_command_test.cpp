/*
 * Checks the list of names, MD5 sums and sizes that is made from a folder, both through the
 * command line and by calling the lister directly. The command-line tests look at the exit code
 * and the file written; the direct ones look at names, errors, warnings and progress calls. Each
 * works on files it writes into a scratch folder, so the expected lists can be spelled out in
 * full.
 */
#include "app/filelist_command.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace app {
namespace {

// Runs the command as a main function would: a parse error becomes the parser's own exit code,
// otherwise the command's code is returned. A result of -1 means that parsing passed but the
// command set no code.
int RunCli(const std::vector<std::string>& args) {
  CLI::App cli;
  int exitCode = -1;
  AddFileListCommand(cli, exitCode);
  // The pointers borrow from args, which outlives the parse.
  std::vector<const char*> argv{"morna", "filelist"};
  for (const auto& a : args) {
    argv.push_back(a.c_str());
  }
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::ParseError& e) {
    return cli.exit(e);
  }
  return exitCode;
}

TEST(FileListCommandTest, ListsEveryFileSortedWithItsMd5AndSize) {
  morna_test::ScratchDir dir;
  const auto root = dir / "pub";
  // A list from an earlier run must not be listed in the new one.
  morna_test::WriteRaw(root / "files.txt", "the old list");
  morna_test::WriteRaw(root / "version.txt", "1.2.0.5");
  morna_test::WriteRaw(root / "lua" / "version.txt",
                       "abc");  // only the top-level ones are left out
  morna_test::WriteRaw(root / "a.txt", "");
  morna_test::WriteRaw(root / "a" / "b.bundle", "abc");
  morna_test::WriteRaw(root / "B.bundle", "message digest");

  ASSERT_EQ(RunCli({root.string()}), 0);
  // Byte order: "B" before "a", and "a.txt" before "a/..." ('.' < '/').
  EXPECT_EQ(morna_test::ReadAll(root / "files.txt"),
            "B.bundle|f96b697d7cb7938d525a2f31aaf161d0|14\n"
            "a.txt|d41d8cd98f00b204e9800998ecf8427e|0\n"
            "a/b.bundle|900150983cd24fb0d6963f7d28e17f72|3\n"
            "lua/version.txt|900150983cd24fb0d6963f7d28e17f72|3");

  // -o elsewhere: DIR's own files.txt is still left out, and so is the output file itself.
  const auto out = root / "lists" / "remote.txt";
  // The output lies inside the listed folder and already exists, so without its exclusion the
  // second list would gain a lists/remote.txt line and differ from the first.
  std::filesystem::create_directories(out.parent_path());
  morna_test::WriteRaw(out, "previous");
  ASSERT_EQ(RunCli({root.string(), "-o", out.string()}), 0);
  EXPECT_EQ(morna_test::ReadAll(out), morna_test::ReadAll(root / "files.txt"));
  EXPECT_EQ(morna_test::Listing(root / "lists"), "remote.txt");  // no temporary file left
}

TEST(FileListCommandTest, RefusesWhatTheListCannotCarry) {
  const struct {
    const char* name;
    std::string file;
  } cases[] = {{"bar", "a|b.txt"}, {"backslash", "a\\b.txt"}, {"line break", "a\nb.txt"}};
  // Each name gets a folder of its own, so one refusal cannot hide another.
  for (const auto& c : cases) {
    morna_test::ScratchDir dir;
    morna_test::WriteRaw(dir / "pub" / c.file, "x");
    const auto lines = ListFiles(dir / "pub", {}, {});
    EXPECT_FALSE(lines) << c.name;
    const std::string& error = lines.error();
    EXPECT_NE(error.find("cannot list"), std::string::npos) << c.name << ": " << error;
    // The same refusal through the command gives 1 and leaves no list, not even a partial one.
    EXPECT_EQ(RunCli({(dir / "pub").string()}), 1) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / "pub" / "files.txt")) << c.name;
  }
  morna_test::ScratchDir dir;
  EXPECT_NE(RunCli({(dir / "absent").string()}), 0);
}

TEST(FileListCommandTest, SkipsHiddenFilesAndLinksOutAndWarnsAboutUnfetchableNames) {
  morna_test::ScratchDir dir;
  const auto root = dir / "pub";
  morna_test::WriteRaw(root / "a.bundle", "a");
  morna_test::WriteRaw(root / ".DS_Store", "finder");
  morna_test::WriteRaw(root / ".git" / "config", "git");
  morna_test::WriteRaw(root / "lua" / ".x.lua.swp", "editor");
  morna_test::WriteRaw(root / "FILES.TXT", "listed, but the host keeps the name for itself");
  morna_test::WriteRaw(dir / "secret.txt", "outside");
  // This link's target is outside the root and is skipped; the next one points to a file inside
  // and is listed under the link's name.
  std::filesystem::create_symlink(dir / "secret.txt", root / "out.txt");
  std::filesystem::create_symlink(root / "a.bundle", root / "in.bundle");
  const auto lines = ListFiles(root, {}, {});
  ASSERT_TRUE(lines) << lines.error();
  std::vector<std::string> names;
  for (const auto& line : *lines) {
    names.push_back(line.name);
  }
  // FILES.TXT differs from the excluded files.txt by case, so it is listed, yet it draws the one
  // warning.
  EXPECT_EQ(names, (std::vector<std::string>{"FILES.TXT", "a.bundle", "in.bundle"}));
  const std::vector<std::string> warnings = UnfetchableNames(*lines);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("FILES.TXT: the hot update will not fetch it"), std::string::npos)
      << warnings[0];
}

TEST(FileListCommandTest, ReportsProgressPerFile) {
  morna_test::ScratchDir dir;
  for (int i = 0; i < 5; ++i) {
    morna_test::WriteRaw(dir / "pub" / ("f" + std::to_string(i)), "x");
  }
  std::vector<std::size_t> seen;
  // The count includes the file just done: it runs from 1 to 5, never 0, against a fixed total.
  const auto lines = ListFiles(dir / "pub", {}, [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(total, 5u);
    seen.push_back(done);
  });
  ASSERT_TRUE(lines) << lines.error();
  EXPECT_EQ(seen, (std::vector<std::size_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(FormatFileList({}), "");
}

}  // namespace
}  // namespace app
