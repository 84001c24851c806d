// Runs a command line in a shell for end-to-end tests and captures what it wrote.
#pragma once

#include <string>

namespace testsupport {

struct ProcessResult {
  int exitCode = -1;   // the process's exit status, or -1 if it did not exit normally
  std::string output;  // standard output
  std::string errors;  // standard error
};

// Runs `command` with /bin/sh; standard input is empty.
ProcessResult RunProcess(const std::string& command);

// Quotes a string for the shell.
std::string ShellQuote(const std::string& text);

}  // namespace testsupport
