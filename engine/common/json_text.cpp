#include "engine/common/json_text.h"

#include <algorithm>
#include <map>

#include "engine/common/text.h"

namespace engine::json_text {
namespace {

// "parse error at line L, column C: WHAT" for a syntax error. The parser's own position is
// that of the character after the faulty token when whitespace ended it (column 0 when that was
// a line break), so it is worked out here from the byte count instead: the last character of
// the token at fault, lines and columns counted from 1.
std::string SyntaxError(std::string_view text, const nlohmann::json::parse_error& e) {
  std::size_t end = std::min<std::size_t>(e.byte, text.size());
  while (end > 1 && text::kWhitespace.find(text[end - 1]) != std::string_view::npos) {
    --end;
  }
  std::size_t line = 1, column = 0;
  for (std::size_t i = 0; i < end; ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 0;
    } else {
      ++column;
    }
  }
  // The parser's reason: the text after "parse error at line L, column C: ".
  const std::string what = e.what();
  const std::size_t at = what.find("column ");
  const std::size_t reason = at == std::string::npos ? at : what.find(": ", at);
  return "parse error at line " + std::to_string(line) + ", column " +
         std::to_string(std::max<std::size_t>(column, 1)) + ": " +
         (reason == std::string::npos ? what : what.substr(reason + 2));
}

template <class Json>
Result<Json> ParseAs(std::string_view text) {
  if (text::JsonTooDeep(text)) {
    return Fail("nested deeper than " + std::to_string(text::kMaxJsonNesting) + " levels");
  }
  try {
    return Json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::parse_error& e) {
    return Fail(SyntaxError(text, e));
  } catch (const nlohmann::json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    const std::string what = e.what();
    const std::size_t tag = what.find("] ");
    return Fail(tag != std::string::npos ? what.substr(tag + 2) : what);
  }
}

}  // namespace

Result<nlohmann::json> Parse(std::string_view text) {
  return ParseAs<nlohmann::json>(text);
}

Result<nlohmann::ordered_json> ParseOrdered(std::string_view text) {
  return ParseAs<nlohmann::ordered_json>(text);
}

std::vector<DuplicateKey> FindDuplicateKeys(std::string_view text) {
  // One entry per open array or object; an object remembers its keys and whether the next
  // string is a key (after "{" or ",") or a value (after ":").
  struct Level {
    bool isObject = false;
    bool expectKey = false;
    std::map<std::string, std::size_t, std::less<>> keys;  // key -> line
  };
  std::vector<Level> open;
  std::vector<DuplicateKey> found;
  std::size_t line = 1;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\n') {
      ++line;
    } else if (c == '{' || c == '[') {
      open.push_back({c == '{', c == '{', {}});
    } else if ((c == '}' || c == ']') && !open.empty()) {
      open.pop_back();
    } else if (c == ',' && !open.empty() && open.back().isObject) {
      open.back().expectKey = true;
    } else if (c == '"') {
      const std::size_t start = ++i;
      while (i < text.size() && text[i] != '"') {
        i += text[i] == '\\' ? 2 : 1;
      }
      if (!open.empty() && open.back().isObject && open.back().expectKey) {
        Level& level = open.back();
        level.expectKey = false;
        const std::string key(text.substr(start, std::min(i, text.size()) - start));
        if (auto [it, fresh] = level.keys.emplace(key, line); !fresh) {
          found.push_back({key, it->second, line});
        }
      }
    }
  }
  return found;
}

}  // namespace engine::json_text
