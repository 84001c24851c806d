/*
 * Gathers the classes the script bindings register and hands them to the generators. With no
 * output option the plain text goes to standard output; otherwise each requested form is written
 * to its own target and nothing is printed there. The exit code is 0 when every requested write
 * succeeded and 1 otherwise.
 */
#include "app/api_command.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>

#include "app/api_docs.h"
#include "app/api_luacheck.h"
#include "engine/files/atomic_file.h"
#include "engine/log/log.h"
#include "engine/lua/env.h"
#include "host/script/exposed_classes.h"

namespace app {
namespace {

struct ApiOptions {
  std::string markdown;
  std::string stubsDir;
  std::string luacheck;
};

// `ec` only keeps create_directories from throwing; the outcome is judged by the write alone.
bool WriteText(const std::filesystem::path& file, const std::string& text) {
  std::error_code ec;
  if (file.has_parent_path()) {
    std::filesystem::create_directories(file.parent_path(), ec);
  }
  if (const engine::Status written = engine::WriteFileAtomically(file, text); !written) {
    engine::log::Error("cannot write " + file.string() + ": " + written.error());
    return false;
  }
  return true;
}

int RunApi(const ApiOptions& options) {
  const std::vector<engine::ClassInfo> classes = BoundClasses();
  if (options.markdown.empty() && options.stubsDir.empty() && options.luacheck.empty()) {
    std::cout << ApiText(classes);
    return 0;
  }
  bool ok = true;
  if (!options.markdown.empty()) {
    // The write stands left of `&& ok`, so an earlier failure does not stop the later outputs from
    // being written.
    ok = WriteText(options.markdown, ApiMarkdown(classes)) && ok;
  }
  if (!options.luacheck.empty()) {
    ok = WriteText(options.luacheck, ApiLuacheckConfig(classes)) && ok;
  }
  if (!options.stubsDir.empty()) {
    for (const auto& [name, text] : ApiLuaStubs(classes)) {
      ok = WriteText(std::filesystem::path(options.stubsDir) / name, text) && ok;
    }
  }
  return ok ? 0 : 1;
}

}  // namespace

// Returns by value, because the registry it reads belongs to `env`, which ends with this call.
std::vector<engine::ClassInfo> BoundClasses() {
  engine::LuaEnv env;
  host::BindExposedClasses(env);
  return env.bindings().classes();
}

void AddApiCommand(CLI::App& cli, int& exitCode) {
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options; `exitCode` is held by reference and must outlive the parse.
  auto options = std::make_shared<ApiOptions>();
  CLI::App* api = cli.add_subcommand("api", "Print the script API generated from the bindings");
  api->add_option("--markdown", options->markdown, "Write a Markdown reference to FILE");
  api->add_option("--lua-stubs", options->stubsDir, "Write Lua language-server stubs into DIR");
  api->add_option("--luacheck", options->luacheck,
                  "Write a luacheck configuration (the host's globals) to FILE");
  api->callback([options, &exitCode] { exitCode = RunApi(*options); });
}

}  // namespace app
