// From an empty folder to one's own game with the real binary: `morna new`, the edit-run loop
// of `--dev`, exit codes for CI, positions in JSON errors, and linting with the generated
// luacheck configuration.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;
using testsupport::ShellQuote;

const std::string kMorna = std::string(MORNA_BINARY_DIR) + "/morna";
const std::string kSampleGame = std::string(MORNA_BINARY_DIR) + "/game";

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteText(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

void Replace(const fs::path& file, const std::string& from, const std::string& to) {
  std::string text = Slurp(file);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << file;
  text.replace(at, from.size(), to);
  WriteText(file, text);
}

class NewcomerTest : public ::testing::Test {
 protected:
  std::string Run(const fs::path& game, const std::string& extra) {
    return kMorna + " run " + ShellQuote(game.string()) + " --storage " +
           ShellQuote((m_Root / "storage").string()) + " --dt 0.02 --fast " + extra;
  }
  // `morna pack` of a game's bundle sources into its content folder.
  static testsupport::ProcessResult Pack(const fs::path& game) {
    return RunProcess(kMorna + " pack " + ShellQuote((game / "bundles").string()) + " " +
                      ShellQuote((game / "StreamingAssets").string()));
  }
  // A new game made by `morna new` under the scratch folder.
  fs::path NewGame(const std::string& name = "mygame") {
    const fs::path dir = m_Root / name;
    const auto made = RunProcess(kMorna + " new " + ShellQuote(dir.string()));
    EXPECT_EQ(made.exitCode, 0) << made.errors;
    return dir;
  }

  morna_test::ScratchDir m_Scratch;
  fs::path m_Root = m_Scratch.path();
};

TEST_F(NewcomerTest, NewGameRunsAndPacksAtOnceAndANonEmptyFolderIsRefused) {
  const fs::path game = NewGame();
  for (const char* file :
       {"project.json", "scenes/main.scene.json", "builtin/language.json", "settings.json",
        "StreamingAssets/lua/luaMain.lua", "StreamingAssets/files.txt", "StreamingAssets/hello",
        "bundles/bundles.json", ".luacheckrc", ".luarc.json", ".morna/stubs/globals.lua",
        "README.md"}) {
    EXPECT_TRUE(fs::exists(game / file)) << file;
  }
  const auto run = RunProcess(Run(game, "--frames 120 --strict"));
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_NE(run.errors.find("info: luaMain.init: mygame is running\n"), std::string::npos)
      << run.errors;
  EXPECT_NE(run.errors.find("info: hello says: Hello from the bundle hello.\n"), std::string::npos)
      << run.errors;
  EXPECT_EQ(run.errors.find("exception:"), std::string::npos) << run.errors;

  const auto pack = Pack(game);
  EXPECT_EQ(pack.exitCode, 0) << pack.errors;

  // Not over a game that is there, nor into a file.
  const auto again = RunProcess(kMorna + " new " + ShellQuote(game.string()));
  EXPECT_EQ(again.exitCode, 1);
  EXPECT_NE(again.errors.find("is not an empty folder"), std::string::npos) << again.errors;
  EXPECT_NE(Slurp(game / "project.json").find("\"name\": \"mygame\""), std::string::npos);
  const auto intoFile = RunProcess(kMorna + " new " + ShellQuote((game / "README.md").string()));
  EXPECT_EQ(intoFile.exitCode, 1);
}

// Run, edit a script and add a bundle, run again with --dev: both are seen and the stored
// preferences are kept. Without --dev the edit waits for a new application version.
TEST_F(NewcomerTest, DevRunSeesAnEditedScriptAndANewBundleAndKeepsThePreferences) {
  const fs::path game = NewGame();
  const fs::path script = game / "StreamingAssets" / "lua" / "luaMain.lua";
  Replace(script, "function luaMain:init()\n",
          "function luaMain:init()\n"
          "  local runs = engine.Prefs.GetInt(\"runs\", 0) + 1\n"
          "  engine.Prefs.SetInt(\"runs\", runs)\n"
          "  print(\"run number \" .. runs)\n");
  const auto first = RunProcess(Run(game, "--frames 60"));
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  ASSERT_NE(first.errors.find("info: run number 1\n"), std::string::npos) << first.errors;

  Replace(script, "print(\"run number \" .. runs)", "print(\"edited run \" .. runs)");
  Replace(script, "function luaMain:onUpdate()",
          "function luaMain:onUpdate()\n"
          "  if self.frames == 0 then\n"
          "    local offer = CResourceMgr.Instance:LoadObject(\"shop\", \"offer\")\n"
          "    print(\"shop: \" .. (offer and offer.text or \"missing\"))\n"
          "  end");
  // Without --dev the first-start copy is done for this version: the edit is not seen.
  const auto plain = RunProcess(Run(game, "--frames 60"));
  ASSERT_EQ(plain.exitCode, 0) << plain.errors;
  EXPECT_NE(plain.errors.find("info: run number 2\n"), std::string::npos) << plain.errors;

  // With --dev it is; the bundle it asks for is not packed yet, and the missing bundle's line
  // is followed by the path looked for.
  const auto edited = RunProcess(Run(game, "--frames 60 --dev"));
  ASSERT_EQ(edited.exitCode, 0) << edited.errors;
  EXPECT_NE(edited.errors.find("info: --dev: copied lua/luaMain.lua to the bundle root\n"),
            std::string::npos)
      << edited.errors;
  EXPECT_NE(edited.errors.find("info: edited run 3\n"), std::string::npos) << edited.errors;
  const std::size_t missing = edited.errors.find("error: CResourceMgr Error : shop non-existent\n");
  ASSERT_NE(missing, std::string::npos) << edited.errors;
  EXPECT_EQ(edited.errors.find("info: CResourceMgr: looked for the bundle file ", missing),
            missing + std::string("error: CResourceMgr Error : shop non-existent\n").size())
      << edited.errors;

  // Packing the new bundle into the content folder lists it; the next --dev run copies it.
  WriteText(game / "bundles" / "shop" / "offer.txt", "two for one");
  Replace(game / "bundles" / "bundles.json", "\"hello\": {",
          "\"shop\": {\"assets\": [\"shop/offer.txt\"]},\n    \"hello\": {");
  const auto pack = Pack(game);
  ASSERT_EQ(pack.exitCode, 0) << pack.errors;
  EXPECT_NE(Slurp(game / "StreamingAssets" / "files.txt").find("shop|"), std::string::npos);
  const auto dev = RunProcess(Run(game, "--frames 60 --dev"));
  ASSERT_EQ(dev.exitCode, 0) << dev.errors;
  EXPECT_NE(dev.errors.find("info: --dev: copied shop to the bundle root\n"), std::string::npos)
      << dev.errors;
  EXPECT_NE(dev.errors.find("info: edited run 4\n"), std::string::npos) << dev.errors;
  EXPECT_NE(dev.errors.find("info: shop: two for one\n"), std::string::npos) << dev.errors;

  // A script error under --dev names the packed source the user edits (Lua shortens the
  // front of a long name).
  Replace(script, "self.frames = self.frames + 1", "self.frames = self.frames + nil");
  const auto broken = RunProcess(Run(game, "--frames 100 --dev"));
  EXPECT_NE(broken.errors.find("mygame/StreamingAssets/lua/luaMain.lua:"), std::string::npos)
      << broken.errors;
  // It repeats every frame, but is written once a second with a count.
  std::size_t lines = 0;
  for (std::size_t at = broken.errors.find("exception:"); at != std::string::npos;
       at = broken.errors.find("exception:", at + 1)) {
    ++lines;
  }
  EXPECT_GE(lines, 1u);
  EXPECT_LE(lines, 4u) << broken.errors;
  EXPECT_NE(broken.errors.find("more times since it was last written)"), std::string::npos)
      << broken.errors;
}

TEST_F(NewcomerTest, StrictAndQuitGiveExitCodesForCi) {
  const fs::path game = NewGame();
  const fs::path script = game / "StreamingAssets" / "lua" / "luaMain.lua";
  Replace(
      script, "self.frames = self.frames + 1",
      "self.frames = self.frames + 1\n  if self.frames == 3 then engine.Application.Quit(3) end");
  const auto quit = RunProcess(Run(game, "--frames 200"));
  EXPECT_EQ(quit.exitCode, 3) << quit.errors;

  Replace(script, "if self.frames == 3 then engine.Application.Quit(3) end", "");
  Replace(script, "function luaMain:init()\n", "function luaMain:init()\n  error(\"no init\")\n");
  const auto plain = RunProcess(Run(game, "--frames 60 --dev"));
  EXPECT_EQ(plain.exitCode, 0) << plain.errors;
  EXPECT_NE(plain.errors.find("exception:"), std::string::npos) << plain.errors;
  const auto strict = RunProcess(Run(game, "--frames 60 --strict"));
  EXPECT_EQ(strict.exitCode, 1) << strict.errors;
  EXPECT_NE(strict.errors.find("error: --strict: the run logged"), std::string::npos)
      << strict.errors;
}

TEST_F(NewcomerTest, MalformedProjectJsonNamesLineAndColumn) {
  const fs::path game = NewGame();
  WriteText(game / "project.json", "{\n  \"name\": \"x\",\n  \"version\" \"1.0.0\"\n}\n");
  const auto run = RunProcess(Run(game, "--frames 1"));
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.errors.find("project.json is not a JSON object: parse error at line 3, column "),
            std::string::npos)
      << run.errors;
}

// The generated configuration passes the sample's and a new game's scripts and catches a
// misspelt host global. CI runs the same: morna api --luacheck FILE; luacheck --config FILE DIR.
TEST_F(NewcomerTest, LuacheckWithTheGeneratedConfig) {
  const fs::path config = m_Root / "luacheckrc";
  ASSERT_EQ(RunProcess(kMorna + " api --luacheck " + ShellQuote(config.string())).exitCode, 0);
  const fs::path game = NewGame();
  auto lint = [&](const fs::path& dir) {
    return RunProcess("luacheck --no-color --config " + ShellQuote(config.string()) + " " +
                      ShellQuote(dir.string()));
  };
  for (const fs::path& dir :
       {fs::path(kSampleGame) / "StreamingAssets" / "lua", game / "StreamingAssets" / "lua"}) {
    const auto result = lint(dir);
    EXPECT_EQ(result.exitCode, 0) << dir << "\n" << result.output << result.errors;
  }
  // The new game's own .luacheckrc is the same configuration.
  EXPECT_EQ(Slurp(game / ".luacheckrc"), Slurp(config));

  WriteText(m_Root / "typo" / "typo.lua", "local mgr = CResourceMgr.Instanc\nreturn mgr\n");
  const auto typo = lint(m_Root / "typo");
  EXPECT_NE(typo.exitCode, 0);
  EXPECT_NE(typo.output.find("Instanc"), std::string::npos) << typo.output;
}

TEST_F(NewcomerTest, VersionAndMisspeltNamesGetAnAnswer) {
  const auto version = RunProcess(kMorna + " --version");
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.output.rfind("morna ", 0), 0u) << version.output;

  const auto command = RunProcess(kMorna + " rnu game");
  EXPECT_NE(command.exitCode, 0);
  EXPECT_NE(command.errors.find("did you mean \"run\"?"), std::string::npos) << command.errors;
  const auto option = RunProcess(kMorna + " run game --frame 3");
  EXPECT_NE(option.exitCode, 0);
  EXPECT_NE(option.errors.find("did you mean \"--frames\""), std::string::npos) << option.errors;

  const auto platform = RunProcess(Run(kSampleGame, "--platform andriod"));
  EXPECT_NE(platform.errors.find("(android, ios, editor or desktop)"), std::string::npos)
      << platform.errors;
  const auto language = RunProcess(Run(kSampleGame, "--language Klingon"));
  EXPECT_NE(language.errors.find("German"), std::string::npos) << language.errors;
}

}  // namespace
