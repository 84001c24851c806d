/*
 * Lays out a new game folder and makes it ready to run. RunNewGame checks the folder and the name
 * before it writes anything, then fills in the embedded templates, generates the Lua tooling
 * files, packs the bundles and lists the result. The order matters at the end: packing reads the
 * bundle sources just written, and the list covers what packing produced. The first failure stops
 * the work with exit code 1, and files already written stay.
 */
#include "app/new_command.h"

#include <cstdio>
#include <memory>

#include "app/api_command.h"
#include "app/api_docs.h"
#include "app/api_luacheck.h"
#include "app/filelist_command.h"
#include "app/new_game_files.h"
#include "app/pack_command.h"
#include "engine/files/atomic_file.h"

namespace app {
namespace fs = std::filesystem;

namespace {

constexpr std::string_view kNamePlaceholder = "@NAME@";
// The sample scene's version label, which the new game shows with its own name.
constexpr std::string_view kSampleLabel = "morna sample 1.0.0";

int Refuse(const std::string& line) {
  std::fprintf(stderr, "morna new: %s\n", line.c_str());
  return 1;
}

// The name goes into JSON and Lua string literals as it is: only characters that need no
// escape in either are taken.
bool IsPlainName(std::string_view name) {
  if (name.empty() || name.size() > 100) {
    return false;
  }
  for (const char c : name) {
    // Where char is signed, bytes from 0x80 up are negative and would count as control characters;
    // the cast lets UTF-8 letters pass.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F || c == '"' || c == '\\' || c == '\'') {
      return false;
    }
  }
  return true;
}

std::string Replace(std::string text, std::string_view from, std::string_view to) {
  // The search goes on behind the inserted text, so a replacement that contains the searched text
  // is not replaced again without end. The searched text must not be empty.
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

bool Write(const fs::path& file, const std::string& bytes) {
  std::error_code ec;
  fs::create_directories(file.parent_path(), ec);
  if (const engine::Status written = engine::WriteFileAtomically(file, bytes); !written) {
    std::fprintf(stderr, "morna new: %s\n", written.error().c_str());
    return false;
  }
  return true;
}

}  // namespace

int RunNewGame(const NewGameOptions& options) {
  std::error_code ec;
  const fs::path dir = fs::absolute(options.dir, ec);
  // A missing folder is accepted, since Write creates it; an existing path must be a folder with
  // nothing in it, so a plain file is refused too.
  if (fs::exists(dir, ec) && (!fs::is_directory(dir, ec) || !fs::is_empty(dir, ec))) {
    return Refuse(options.dir.string() + " is not an empty folder; give a new one");
  }
  const std::string name = options.name.empty() ? dir.filename().string() : options.name;
  if (!IsPlainName(name)) {
    return Refuse("the name \"" + name +
                  "\" is refused: give 1 to 100 characters without quotes, backslashes or "
                  "control characters (--name)");
  }

  for (const EmbeddedFile& file : NewGameFiles()) {
    std::string bytes = Replace(std::string(file.bytes), kNamePlaceholder, name);
    // For a game named Foo the label becomes "Foo 1.0.0".
    bytes = Replace(std::move(bytes), kSampleLabel, name + " 1.0.0");
    // Write has already printed the reason, so the code is returned without a second message.
    if (!Write(dir / fs::path(file.name), bytes)) {
      return 1;
    }
  }
  // The luacheck settings and the stubs are made from this one list, so both describe the same
  // classes.
  const std::vector<engine::ClassInfo> classes = BoundClasses();
  if (!Write(dir / ".luacheckrc", ApiLuacheckConfig(classes))) {
    return 1;
  }
  for (const auto& [file, text] : ApiLuaStubs(classes)) {
    if (!Write(dir / ".morna" / "stubs" / file, text)) {
      return 1;
    }
  }
  // The bundles packed and the packed list written, so that the first run finds them.
  const engine::Result<std::vector<std::string>> packed =
      RunPack(dir / "bundles", dir / "StreamingAssets", false);
  if (!packed) {
    return Refuse(packed.error());
  }
  // The empty output name selects files.txt inside StreamingAssets. RunFileList prints its own
  // error.
  if (RunFileList({dir / "StreamingAssets", ""}) != 0) {
    return 1;
  }
  std::printf("morna new: %s is ready in %s\n  run it:  morna run %s --frames 200\n", name.c_str(),
              options.dir.string().c_str(), options.dir.string().c_str());
  return 0;
}

void AddNewCommand(CLI::App& cli, int& exitCode) {
  auto options = std::make_shared<NewGameOptions>();
  CLI::App* cmd = cli.add_subcommand("new", "Lay out a new game in DIR, ready to run and pack");
  cmd->add_option("DIR", options->dir, "The new game's folder (missing or empty)")->required();
  cmd->add_option("--name", options->name, "The game's name (default: the folder's name)");
  cmd->callback([options, &exitCode] { exitCode = RunNewGame(*options); });
}

}  // namespace app
