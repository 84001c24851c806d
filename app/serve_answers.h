// The fixed answers of `morna serve --answers FILE`: besides the files of its folder, the server
// answers listed requests (method and path) with a listed status and body, so that a game's
// server calls (a login, the server time) can be tried against a local server. The file is a
// JSON array of {"method", "path", "status", "body"[, "contentType"]} objects; a body that is a
// JSON string is sent as it stands (text/plain unless a content type is given), any other JSON
// value is sent as its JSON text (application/json).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.h"

namespace app {

struct ServeAnswer {
  std::string method;  // upper case: GET, POST, PUT, DELETE, ...
  std::string path;    // matched exactly against the request path (without the query)
  int status = 200;
  std::string body;
  std::string contentType;
};

// The largest answers file read, in bytes.
inline constexpr std::uintmax_t kMaxServeAnswersBytes = 16u << 20;

// Reads an answers file. A failure names the file and what is wrong, with the index of a bad
// entry; two entries for the same method and path are refused.
engine::Result<std::vector<ServeAnswer>> LoadServeAnswers(const std::filesystem::path& file);
// The same, from the file's text; `name` is used in the messages.
engine::Result<std::vector<ServeAnswer>> ParseServeAnswers(std::string_view text,
                                                           const std::string& name);

// The answer for a request, or nullptr.
const ServeAnswer* FindServeAnswer(const std::vector<ServeAnswer>& answers, std::string_view method,
                                   std::string_view path);

}  // namespace app
