// The morna executable: runs a game and carries the content tools.
#include <CLI/CLI.hpp>

#include "app/api_command.h"
#include "app/control_command.h"
#include "app/filelist_command.h"
#include "app/pack_command.h"
#include "app/run_command.h"
#include "app/serve_command.h"

int main(int argc, char** argv) {
  CLI::App cli{"morna: runs a Lua game on a desktop and carries its content tools"};
  cli.require_subcommand(1);
  int exitCode = 0;
  app::AddRunCommand(cli, exitCode);
  app::AddPackCommand(cli, exitCode);
  app::AddFileListCommand(cli, exitCode);
  app::AddControlCommand(cli, exitCode);
  app::AddServeCommand(cli, exitCode);
  app::AddApiCommand(cli, exitCode);
  CLI11_PARSE(cli, argc, argv);
  return exitCode;
}
