// "Did you mean": the choice closest to a misspelt word, for the command line's errors.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <CLI/CLI.hpp>

namespace app {

// The choice with the fewest edits (insert, delete, replace, swap two neighbours) from `word`,
// if it is close enough to be a misspelling (at most a third of its length, at least 1 and at
// most 3 edits); "" otherwise.
std::string ClosestChoice(std::string_view word, const std::vector<std::string>& choices);

// The hint for an error CLI11 gave while parsing `cli` with these arguments: "did you mean
// ...?" for an unknown subcommand or option, "" when there is none to give.
std::string SuggestionFor(const CLI::App& cli, const std::vector<std::string>& args);

}  // namespace app
