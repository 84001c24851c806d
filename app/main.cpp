// The morna executable: runs a game and carries the content tools.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "app/api_command.h"
#include "app/control_command.h"
#include "app/filelist_command.h"
#include "app/new_command.h"
#include "app/pack_command.h"
#include "app/run_command.h"
#include "app/serve_command.h"
#include "app/suggest.h"

// Registers the subcommands on one parser and lets parsing run the chosen one, whose callback
// stores its result in the shared exitCode. A parse that fails returns the parser's own code
// instead, with a spelling hint where one is found.
int main(int argc, char** argv) {
  CLI::App cli{"morna: runs a Lua game on a desktop and carries its content tools"};
  cli.set_version_flag("--version", std::string("morna ") + MORNA_VERSION);
  cli.require_subcommand(1);
  int exitCode = 0;
  app::AddNewCommand(cli, exitCode);
  app::AddRunCommand(cli, exitCode);
  app::AddPackCommand(cli, exitCode);
  app::AddFileListCommand(cli, exitCode);
  app::AddControlCommand(cli, exitCode);
  app::AddServeCommand(cli, exitCode);
  app::AddApiCommand(cli, exitCode);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // Help and version requests also arrive here as exceptions, with code 0, so the hint is kept
    // for real errors.
    const int code = cli.exit(e);
    if (code != 0) {
      const std::vector<std::string> args(argv + 1, argv + argc);
      if (const std::string hint = app::SuggestionFor(cli, args); !hint.empty()) {
        std::fprintf(stderr, "%s\n", hint.c_str());
      }
    }
    return code;
  }
  return exitCode;
}
