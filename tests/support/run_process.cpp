/*
 * Runs a shell command with its output and errors sent to two files in a new temporary folder,
 * then reads both files back into the result. The folder is removed before the result is returned.
 * ShellQuote keeps each file path a single shell word.
 */
#include "tests/support/run_process.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace testsupport {
namespace {
std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}
}  // namespace

std::string ShellQuote(const std::string& text) {
  std::string out = "'";
  for (char c : text) {
    if (c == '\'') {
      // Closes the quote, adds an escaped quote and opens a new one: it's becomes 'it'\''s'.
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

ProcessResult RunProcess(const std::string& command) {
  char pattern[] = "/tmp/morna_proc_XXXXXX";
  const char* dir = mkdtemp(pattern);
  ProcessResult result;
  if (dir == nullptr) {
    return result;
  }
  const std::filesystem::path out = std::filesystem::path(dir) / "out";
  const std::filesystem::path err = std::filesystem::path(dir) / "err";
  // The parentheses make the redirections cover a whole list such as a; b, not just its last
  // command.
  const std::string full = "(" + command + ") </dev/null >" + ShellQuote(out.string()) + " 2>" +
                           ShellQuote(err.string());
  const int status = std::system(full.c_str());
  if (status != -1 && WIFEXITED(status)) {
    result.exitCode = WEXITSTATUS(status);
  }
  result.output = Slurp(out);
  result.errors = Slurp(err);
  std::filesystem::remove_all(dir);
  return result;
}

}  // namespace testsupport
