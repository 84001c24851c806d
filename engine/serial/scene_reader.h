// The steps behind LoadSceneFile and friends, for the scene source that parses a file before
// it promises SceneManager a scene: reading a file, parsing it, and building a parsed document.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/common/result.h"
#include "engine/serial/json_fields.h"
#include "engine/serial/scene_file.h"

namespace engine::detail {

// The whole file, or why it cannot be read ("cannot read: No such file or directory").
Result<std::string> ReadTextFile(const std::filesystem::path& path);
// The parsed JSON text, or the parser's reason (line and column) when it is malformed.
Result<Json> ParseJson(std::string_view text);

enum class DocumentKind { Scene, Template };

// Checks that a parsed document has the shape of its kind (an object with an "objects" array;
// for a template, exactly one root object); fails with a reason otherwise.
Status CheckDocument(const Json& document, DocumentKind kind);

// Builds a parsed document. Errors are logged as "SOURCE: ..." and returned in the result.
LoadResult BuildDocument(const Json& document, std::string_view source, DocumentKind kind,
                         const SceneFileOptions& options);

// Logs one error line and appends it to `result.errors`.
void ReportLoadError(LoadResult& result, std::string line);

}  // namespace engine::detail
