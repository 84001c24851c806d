// The worked examples of docs/scripting.md run as they stand: each ```lua block (but the one
// that is a whole main module) becomes a module of a copy of the sample game, required in order
// by its luaMain, and every line a block says it prints ("-- prints: TEXT") must be in the log.
// The game-server example talks to a real `morna serve --answers` on a free port.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;
using testsupport::ShellQuote;

// One fenced Lua block of the guide, with the output it promises.
struct Example {
  int line = 0;  // where the block starts in the guide
  std::string code;
  // Texts after the "-- prints: " marker, without the log's "info: " prefix.
  std::vector<std::string> prints;
};

// A missing file reads as empty, which yields no examples and fails the size check in the test.
std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Walks the guide line by line, with `open` as the only state: null outside a Lua block. A fence
// has to be the whole line, so blocks in other languages are passed over, their closing fence
// included.
std::vector<Example> ExamplesOf(const std::string& guide) {
  std::vector<Example> examples;
  // Points into the vector, which may move its elements when it grows; that happens only at an
  // opening fence, when this is null.
  Example* open = nullptr;
  int line = 0;
  for (std::size_t pos = 0; pos < guide.size();) {
    // A last line without a newline ends at the text's size; pos then becomes size + 1 and the
    // loop stops.
    const std::size_t end = std::min(guide.find('\n', pos), guide.size());
    const std::string text = guide.substr(pos, end - pos);
    ++line;
    if (open == nullptr && text == "```lua") {
      open = &examples.emplace_back();
      open->line = line;
    } else if (open != nullptr && text == "```") {
      open = nullptr;
    } else if (open != nullptr) {
      open->code += text + "\n";
      // The marker counts only at the very start of a line: "-- prints: 3 apples" records "3
      // apples". The line stays in the code too, where Lua takes it as a comment.
      constexpr std::string_view kPrints = "-- prints: ";
      if (text.rfind(kPrints, 0) == 0) {
        open->prints.push_back(text.substr(kPrints.size()));
      }
    }
    pos = end + 1;
  }
  // A block that assigns luaMain would replace the generated main module while that is running.
  std::erase_if(examples,
                [](const Example& e) { return e.code.find("\nluaMain = ") != std::string::npos; });
  return examples;
}

TEST(ScriptingGuideTest, EveryExampleRunsAndPrintsWhatItSays) {
  const std::vector<Example> examples =
      ExamplesOf(Slurp(fs::path(MORNA_SOURCE_DIR) / "docs" / "scripting.md"));
  // Without a floor, a guide that yields no blocks would pass with nothing checked.
  ASSERT_GE(examples.size(), 10u);

  morna_test::ScratchDir scratch;
  const fs::path game = scratch.path() / "game";
  fs::copy(fs::path(MORNA_BINARY_DIR) / "game", game, fs::copy_options::recursive);
  const fs::path lua = game / "StreamingAssets" / "lua";
  std::string main =
      "configMgr = { texts = {} }\n"
      "function configMgr:getLanguage(id) return self.texts[id] or '' end\n"
      "luaMain = {}\n"
      "function luaMain:init()\n";
  // Each example is required under pcall, so one that fails prints its guide line and the later
  // ones still run. The words " failed: " are what the test searches the log for.
  for (std::size_t i = 0; i < examples.size(); ++i) {
    const std::string name = "guide_example_" + std::to_string(i + 1);
    std::ofstream(lua / (name + ".lua")) << examples[i].code;
    main += "  local ok, err = pcall(require, '" + name + "')\n" +
            "  if not ok then print('example at line " + std::to_string(examples[i].line) +
            " failed: ' .. tostring(err)) end\n";
  }
  // Gives the callbacks besides init an empty function.
  main +=
      "end\n"
      "for _, f in ipairs({'onUpdate', 'onCoUpdate', 'onFixedUpdate', 'onLateUpdate',\n"
      "                    'onBackButtonClick', 'onApplicationFocus'}) do\n"
      "  luaMain[f] = function() end\n"
      "end\n";
  std::ofstream(lua / "luaMain.lua") << main;

  const std::string morna = std::string(MORNA_BINARY_DIR) + "/morna";
  // The server picks a free port (--port 0) and the shell reads it from this log, trying up to 100
  // times, 0.05 s apart. The port appears only after filelist has succeeded, so the game starts
  // with a packed list that names the new modules.
  const fs::path serveLog = scratch.path() / "serve.log";
  // The first start copies what the packed list names.
  const std::string command =
      morna + " filelist " + ShellQuote((game / "StreamingAssets").string()) + " >/dev/null && " +
      morna + " serve " + ShellQuote(scratch.path().string()) + " --port 0 --answers " +
      ShellQuote((game / "server-answers.json").string()) + " 2> " + ShellQuote(serveLog.string()) +
      " & server=$!; " +
      "for i in $(seq 100); do port=$(sed -n 's|.*127.0.0.1:\\([0-9]*\\)/.*|\\1|p' " +
      ShellQuote(serveLog.string()) + "); [ -n \"$port\" ] && break; sleep 0.05; done; " + morna +
      " run " + ShellQuote(game.string()) + " --storage " +
      ShellQuote((scratch.path() / "storage").string()) +
      " --frames 90 --dt 0.02 --set AD_LINK_SERVICE=http://127.0.0.1:9/link"
      " --set UPDATE_URL=http://127.0.0.1:9/update_control.txt"
      " --set GAME_SERVER_URL=http://127.0.0.1:$port; code=$?; kill $server; wait $server;"
      " exit $code";
  // The shell exits with the game's code, saved before the server is stopped.
  const auto result = RunProcess(command);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("exception:"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find(" failed: "), std::string::npos) << result.errors;
  for (const Example& example : examples) {
    for (const std::string& line : example.prints) {
      // Matching from the prefix to the newline keeps a longer printed line from counting.
      EXPECT_NE(result.errors.find("info: " + line + "\n"), std::string::npos)
          << "docs/scripting.md:" << example.line << " should print: " << line << "\n"
          << result.errors;
    }
  }
}

}  // namespace
