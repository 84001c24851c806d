/*
 * Turns the text of an answers file into a checked list and looks requests up in it. Loading
 * checks the file size, reads the text and hands it to the parser, which stops at the first bad
 * entry and returns no partial list. The parser uses the request lookup itself to refuse
 * duplicates, so a finished list has at most one match for a method and path.
 */
#include "app/serve_answers.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/common/text.h"
#include "engine/files/read_file.h"

namespace app {

engine::Result<std::vector<ServeAnswer>> ParseServeAnswers(std::string_view text,
                                                           const std::string& name) {
  // Checked on the raw text, before the parser builds a document from it.
  if (engine::text::JsonTooDeep(text)) {
    return engine::Fail(
        fmt::format("{}: nested deeper than {} levels", name, engine::text::kMaxJsonNesting));
  }
  nlohmann::json document;
  try {
    document = nlohmann::json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    return engine::Fail(fmt::format("{}: not JSON: {}", name, e.what()));
  }
  if (!document.is_array()) {
    return engine::Fail(name + ": must be a JSON array of answers");
  }
  std::vector<ServeAnswer> answers;
  for (std::size_t i = 0; i < document.size(); ++i) {
    const nlohmann::json& entry = document[i];
    // The index counts from 0, so the second entry of the array is reported as answer 1.
    const auto bad = [&](std::string_view what) {
      return engine::Fail(fmt::format("{}: answer {}: {}", name, i, what));
    };
    if (!entry.is_object()) {
      return bad("must be an object");
    }
    // Unknown keys are refused so that a misspelt optional key such as "staus" fails instead of
    // silently leaving the default 200.
    for (const auto& [key, value] : entry.items()) {
      if (key != "method" && key != "path" && key != "status" && key != "body" &&
          key != "contentType") {
        return bad("unknown key \"" + key + "\"");
      }
    }
    ServeAnswer answer;
    const auto method = entry.find("method");
    if (method == entry.end() || !method->is_string() ||
        method->get_ref<const std::string&>().empty()) {
      return bad("\"method\" must be a method name such as \"GET\" or \"POST\"");
    }
    answer.method = method->get<std::string>();
    // Folds ASCII lower case, so "get" becomes "GET"; anything but a letter, such as the hyphen in
    // "M-SEARCH", is refused.
    for (char& c : answer.method) {
      if (c >= 'a' && c <= 'z') {
        c = static_cast<char>(c - 'a' + 'A');
      }
      if (c < 'A' || c > 'Z') {
        return bad("\"method\" must be a method name such as \"GET\" or \"POST\"");
      }
    }
    const auto path = entry.find("path");
    if (path == entry.end() || !path->is_string() ||
        !path->get_ref<const std::string&>().starts_with('/')) {
      return bad("\"path\" must be a path starting with \"/\"");
    }
    answer.path = path->get<std::string>();
    if (const auto status = entry.find("status"); status != entry.end()) {
      // The range is tested as long long before narrowing to int. A number written as 200.0 is not
      // an integer here and is refused.
      if (!status->is_number_integer() || status->get<long long>() < 100 ||
          status->get<long long>() > 599) {
        return bad("\"status\" must be an HTTP status from 100 to 599");
      }
      answer.status = status->get<int>();
    }
    if (const auto body = entry.find("body"); body != entry.end()) {
      if (body->is_string()) {
        answer.body = body->get<std::string>();
        answer.contentType = "text/plain; charset=utf-8";
      } else {
        // Anything but a string is sent as JSON text, so a null body becomes the four characters
        // null; only a missing key leaves the body empty.
        answer.body = body->dump();
        answer.contentType = "application/json";
      }
    }
    // Read after the body, so that a given type replaces the one the body's kind implied.
    if (const auto type = entry.find("contentType"); type != entry.end()) {
      if (!type->is_string()) {
        return bad("\"contentType\" must be a string");
      }
      answer.contentType = type->get<std::string>();
    }
    // Runs after the method is folded, so "get" and "GET" for one path count as duplicates.
    if (FindServeAnswer(answers, answer.method, answer.path) != nullptr) {
      return bad(fmt::format("{} {} is answered twice", answer.method, answer.path));
    }
    answers.push_back(std::move(answer));
  }
  return answers;
}

engine::Result<std::vector<ServeAnswer>> LoadServeAnswers(const std::filesystem::path& file) {
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(file, ec);
  // When the size cannot be read, the check is passed over and the read below decides the outcome.
  if (!ec && size > kMaxServeAnswersBytes) {
    return engine::Fail(
        fmt::format("{}: larger than {} bytes", file.string(), kMaxServeAnswersBytes));
  }
  engine::Result<std::string> text = engine::ReadWholeFile(file);
  if (!text) {
    return text.failure();
  }
  return ParseServeAnswers(*text, file.string());
}

// Compares both strings exactly, case included. The pointer leads into the caller's vector and is
// valid only while that vector is alive and unchanged.
const ServeAnswer* FindServeAnswer(const std::vector<ServeAnswer>& answers, std::string_view method,
                                   std::string_view path) {
  for (const ServeAnswer& answer : answers) {
    if (answer.method == method && answer.path == path) {
      return &answer;
    }
  }
  return nullptr;
}

}  // namespace app
