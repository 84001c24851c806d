/*
 * Turns a mistyped command-line word into a hint by edit distance. SuggestionFor looks at the
 * subcommand first; a known one supplies the option list that the "--" arguments are checked
 * against, and without one the top-level options serve. ClosestChoice does the matching in both
 * cases, and an empty string means no hint.
 */
#include "app/suggest.h"

#include <algorithm>
#include <numeric>

namespace app {
namespace {

// Edit distance with transpositions (optimal string alignment).
std::size_t Distance(std::string_view a, std::string_view b) {
  // d[i][j] is the distance between the first i characters of a and the first j of b, so row 0 and
  // column 0 are plain lengths.
  std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
  for (std::size_t i = 0; i <= a.size(); ++i) {
    d[i][0] = i;
  }
  std::iota(d[0].begin(), d[0].end(), std::size_t{0});
  for (std::size_t i = 1; i <= a.size(); ++i) {
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
      // Two swapped neighbours cost one edit instead of two: "ab" to "ba" gives d[0][0] + 1 = 1.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1]) {
        d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
      }
    }
  }
  return d[a.size()][b.size()];
}

std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* option : app.get_options()) {
    for (const std::string& name : option->get_lnames()) {
      names.push_back("--" + name);
    }
  }
  return names;
}

}  // namespace

std::string ClosestChoice(std::string_view word, const std::vector<std::string>& choices) {
  // Words longer than this are not misspellings of a command-line name.
  if (word.empty() || word.size() > 64) {
    return {};
  }
  // 5 characters allow 1 edit, 7 allow 2, and 12 would give 4 but are held to 3.
  const std::size_t allowed = std::clamp<std::size_t>(word.size() / 3, 1, 3);
  std::string best;
  // Starting one above the limit rejects anything farther, and the strict comparison below keeps
  // the earliest of equal choices.
  std::size_t bestDistance = allowed + 1;
  for (const std::string& choice : choices) {
    const std::size_t distance = Distance(word, choice);
    if (distance < bestDistance) {
      best = choice;
      bestDistance = distance;
    }
  }
  return best;
}

std::string SuggestionFor(const CLI::App& cli, const std::vector<std::string>& args) {
  std::vector<std::string> commands;
  // The accept-all filter makes CLI11 list every defined subcommand, not just the parsed ones.
  for (const CLI::App* sub : cli.get_subcommands([](const CLI::App*) { return true; })) {
    commands.push_back(sub->get_name());
  }
  // The subcommand: the first argument that is not an option.
  const auto first = std::find_if(args.begin(), args.end(),
                                  [](const std::string& a) { return !a.starts_with("-"); });
  const CLI::App* chosen = nullptr;
  if (first != args.end()) {
    for (const CLI::App* sub : cli.get_subcommands([](const CLI::App*) { return true; })) {
      if (sub->get_name() == *first) {
        chosen = sub;
      }
    }
    if (chosen == nullptr) {
      const std::string close = ClosestChoice(*first, commands);
      return close.empty() ? std::string() : "did you mean \"" + close + "\"?";
    }
  }
  const std::vector<std::string> options = OptionNames(chosen != nullptr ? *chosen : cli);
  for (const std::string& arg : args) {
    if (!arg.starts_with("--")) {
      continue;
    }
    // "--prot=80" is compared as "--prot"; the dashes count towards its length, so 2 edits are
    // allowed.
    const std::string word = arg.substr(0, arg.find('='));
    if (std::find(options.begin(), options.end(), word) != options.end()) {
      continue;
    }
    if (const std::string close = ClosestChoice(word, options); !close.empty()) {
      return "did you mean \"" + close + "\" (not \"" + word + "\")?";
    }
  }
  return {};
}

}  // namespace app
