// The steps behind LoadSceneFile and friends, for the scene source that parses a file before
// it promises SceneManager a scene: reading a file, parsing it, and building a parsed document.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/serial/json_fields.h"
#include "engine/serial/scene_file.h"

namespace engine::detail {

// Reads the whole file into `text`; false with a reason ("cannot open: No such file or
// directory") when it cannot.
bool ReadTextFile(const std::filesystem::path& path, std::string& text, std::string& error);
// Parses JSON text; false with the parser's reason (line and column) when it is malformed.
bool ParseJson(std::string_view text, Json& out, std::string& error);

enum class DocumentKind { Scene, Template };

// Checks that a parsed document has the shape of its kind (an object with an "objects" array;
// for a template, exactly one root object). False with a reason otherwise.
bool CheckDocument(const Json& document, DocumentKind kind, std::string& error);

// Builds a parsed document. Errors are logged as "SOURCE: ..." and returned in the result.
LoadResult BuildDocument(const Json& document, std::string_view source, DocumentKind kind,
                         const SceneFileOptions& options);

// Logs one error line and appends it to `result.errors`.
void ReportLoadError(LoadResult& result, std::string line);

}  // namespace engine::detail
