/*
 * Turns a file or a JSON text into scene objects in stages: read, parse, check the shape, build.
 * Each stage runs only when the one before it succeeded, and a failure comes back as a LoadResult
 * whose ok is still false and whose errors hold the logged line. The public functions differ only
 * in where the text comes from and in the DocumentKind they pass along, which steers the shape
 * check and the default scene.
 */
#include "engine/serial/scene_reader.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include "engine/base/world.h"
#include "engine/common/json_text.h"
#include "engine/common/text.h"
#include "engine/log/log.h"
#include "engine/serial/document_builder.h"

namespace engine::detail {

namespace {

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

void ReportLoadError(LoadResult& result, std::string line) {
  // Logging comes first because the move leaves the string with unspecified content.
  log::Error(line);
  result.errors.push_back(std::move(line));
}

Result<std::string> ReadTextFile(const std::filesystem::path& path) {
  std::error_code ec;
  // The error_code overload does not throw: a missing path just yields false and falls through to
  // the open below, which reports the reason.
  if (std::filesystem::is_directory(path, ec)) {
    return Fail("cannot read: is a directory");
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return Fail(std::string("cannot read: ") + std::strerror(errno));
  }
  std::ostringstream buffer;
  // An empty file copies no characters and comes back as an empty string, so rejecting it is left
  // to the parser.
  buffer << in.rdbuf();
  if (in.bad()) {
    return Fail("cannot read: read error");
  }
  return std::move(buffer).str();
}

Result<Json> ParseJson(std::string_view text) {
  Result<Json> parsed = json_text::ParseOrdered(text);
  if (!parsed) {
    return Fail("malformed JSON: " + parsed.error());
  }
  return parsed;
}

Status CheckDocument(const Json& document, DocumentKind kind) {
  // A document that is not an object, such as a bare array, never gets as far as the key lookup.
  auto objects = document.is_object() ? document.find("objects") : document.end();
  if (!document.is_object() || objects == document.end() || !objects->is_array()) {
    return Fail("expected a JSON object with an \"objects\" array");
  }
  if (kind == DocumentKind::Template) {
    if (objects->size() != 1) {
      return Fail("a template has exactly one root object, this file has " +
                  std::to_string(objects->size()));
    }
    // For a scene, by contrast, the entries of the array are not checked here.
    if (!objects->front().is_object()) {
      return Fail("objects[0]: expected an object, got " + JsonSnippet(objects->front()));
    }
  }
  return Ok();
}

LoadResult BuildDocument(const Json& document, std::string_view source, DocumentKind kind,
                         const SceneFileOptions& options) {
  LoadResult result;
  // Returns a copy of the result so far, so errors reported earlier stay in it and ok stays false.
  auto fail = [&](std::string message) {
    ReportLoadError(result, std::string(source) + ": " + message);
    return result;
  };
  if (const Status checked = CheckDocument(document, kind); !checked) {
    return fail(checked.error());
  }
  // Indexing a const document requires the key to exist, which CheckDocument has just made sure
  // of.
  const Json& objects = document["objects"];

  Scene& scene = options.scene != nullptr         ? *options.scene
                 : kind == DocumentKind::Template ? SceneManager::storageScene()
                                                  : SceneManager::activeScene();
  // Unknown top-level keys are reported but do not stop the build, so ok can still end up true.
  for (auto it = document.begin(); it != document.end(); ++it) {
    if (it.key() != "objects") {
      ReportLoadError(result, std::string(source) + ": unknown key " + Quoted(it.key()));
    }
  }

  // Lives outside the try block so that the handler can still reach the roots made so far.
  DocumentBuilder builder(source, kind, options, scene, result);
  try {
    // Components get OnCreate/OnEnable only once the whole file is in place.
    CreationBatch batch;
    builder.Build(objects);
  } catch (const std::exception& e) {
    // Nothing half-built stays behind when building itself breaks.
    for (SceneObject* root : builder.roots()) {
      Destroy(root);
    }
    // The failed result must not hand out the objects destroyed just above.
    result.roots.clear();
    return fail(std::string("loading stopped: ") + e.what());
  }
  result.ok = true;
  return result;
}

}  // namespace engine::detail

namespace engine {

namespace {

LoadResult LoadText(std::string_view text, std::string_view source, detail::DocumentKind kind,
                    const SceneFileOptions& options) {
  const Result<Json> document = detail::ParseJson(text);
  if (!document) {
    LoadResult result;
    detail::ReportLoadError(result, std::string(source) + ": " + document.error());
    return result;
  }
  return detail::BuildDocument(*document, source, kind, options);
}

LoadResult LoadFile(const std::filesystem::path& path, detail::DocumentKind kind,
                    const SceneFileOptions& options) {
  const Result<std::string> text = detail::ReadTextFile(path);
  if (!text) {
    LoadResult result;
    detail::ReportLoadError(result, path.string() + ": " + text.error());
    return result;
  }
  return LoadText(*text, path.string(), kind, options);
}

}  // namespace

LoadResult LoadSceneFile(const std::filesystem::path& path, const SceneFileOptions& options) {
  return LoadFile(path, detail::DocumentKind::Scene, options);
}

LoadResult LoadSceneText(std::string_view json, std::string_view sourceName,
                         const SceneFileOptions& options) {
  return LoadText(json, sourceName, detail::DocumentKind::Scene, options);
}

LoadResult LoadTemplate(const std::filesystem::path& path, const SceneFileOptions& options) {
  return LoadFile(path, detail::DocumentKind::Template, options);
}

LoadResult LoadTemplateText(std::string_view json, std::string_view sourceName,
                            const SceneFileOptions& options) {
  return LoadText(json, sourceName, detail::DocumentKind::Template, options);
}

}  // namespace engine
