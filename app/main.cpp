// The morna executable: runs a game and carries the content tools.
#include <CLI/CLI.hpp>

int main(int argc, char** argv) {
  CLI::App app{"morna: runs a Lua game and carries its content tools"};
  app.require_subcommand(1);
  CLI11_PARSE(app, argc, argv);
  return 0;
}
