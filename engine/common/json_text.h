// The one way a reader of outside JSON parses it: refuses nesting deeper than
// text::kMaxJsonNesting, and says where a syntax error is ("parse error at line 3, column 5:
// ..."), so a user can find the fault in a file they wrote by hand. Each reader puts its own
// words (the file, "malformed JSON") before the reason.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/common/result.h"

namespace engine::json_text {

// The parsed text, or why it is not JSON (with line and column for a syntax error).
Result<nlohmann::json> Parse(std::string_view text);
// The same, keeping the order in which the text gives object members.
Result<nlohmann::ordered_json> ParseOrdered(std::string_view text);

// A key that one object of a JSON text gives twice (a parser keeps only the last).
struct DuplicateKey {
  std::string key;  // as written between the quotes, escapes not decoded
  std::size_t firstLine = 0;
  std::size_t secondLine = 0;
};
// Every such key of a text that parses as JSON, in text order; lines count from 1.
std::vector<DuplicateKey> FindDuplicateKeys(std::string_view text);

}  // namespace engine::json_text
