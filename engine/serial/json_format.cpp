/*
 * Lays out a JSON document as indented text in which an array or object of plain values stays on
 * one line when it fits in kLineWidth columns. Write recurses through the rest, one item per line,
 * with two spaces per level.
 */
#include "engine/serial/json_format.h"

namespace engine {

namespace {

constexpr std::size_t kLineWidth = 100;

std::string Scalar(const Json& value) {
  return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsContainer(const Json& value) {
  return value.is_array() || value.is_object();
}

// The one-line form of an array or object of plain values; false for anything nested.
bool InlineForm(const Json& value, std::string& out) {
  // A false return leaves a partial line in out, so the caller must drop it.
  bool first = true;
  out = value.is_array() ? "[" : "{";
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (IsContainer(*it)) {
      return false;
    }
    if (!first) {
      out += ", ";
    }
    first = false;
    if (value.is_object()) {
      out += Scalar(Json(it.key())) + ": ";
    }
    out += Scalar(*it);
  }
  out += value.is_array() ? "]" : "}";
  return true;
}

// indent is the indentation of the line the value starts on, and used is the number of columns
// already taken there. A "position" key at indent 2 takes 2 + 12 columns, so its array may be up
// to 86 wide.
void Write(const Json& value, std::size_t indent, std::size_t used, std::string& out) {
  if (!IsContainer(value)) {
    out += Scalar(value);
    return;
  }
  if (value.empty()) {
    out += value.is_array() ? "[]" : "{}";
    return;
  }
  std::string line;
  if (InlineForm(value, line) && used + line.size() <= kLineWidth) {
    out += line;
    return;
  }
  const std::string inner(indent + 2, ' ');
  out += value.is_array() ? "[\n" : "{\n";
  bool first = true;
  for (auto it = value.begin(); it != value.end(); ++it) {
    if (!first) {
      out += ",\n";
    }
    first = false;
    out += inner;
    std::size_t start = inner.size();
    if (value.is_object()) {
      std::string key = Scalar(Json(it.key())) + ": ";
      out += key;
      start += key.size();
    }
    Write(*it, indent + 2, start, out);
  }
  out += "\n" + std::string(indent, ' ') + (value.is_array() ? "]" : "}");
}

}  // namespace

std::string FormatSceneDocument(const Json& document) {
  std::string out;
  Write(document, 0, 0, out);
  out += "\n";
  return out;
}

}  // namespace engine
