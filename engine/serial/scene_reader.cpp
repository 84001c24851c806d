#include "engine/serial/scene_reader.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <fstream>
#include <sstream>

#include "engine/base/world.h"
#include "engine/log/log.h"
#include "engine/serial/document_builder.h"

namespace engine::detail {

namespace {

std::string Quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

}  // namespace

void ReportLoadError(LoadResult& result, std::string line) {
  log::Error(line);
  result.errors.push_back(std::move(line));
}

bool ReadTextFile(const std::filesystem::path& path, std::string& text, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot read: is a directory";
    return false;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = std::string("cannot read: ") + std::strerror(errno);
    return false;
  }
  std::ostringstream buffer;
  buffer << in.rdbuf();
  if (in.bad()) {
    error = "cannot read: read error";
    return false;
  }
  text = std::move(buffer).str();
  return true;
}

bool ParseJson(std::string_view text, Json& out, std::string& error) {
  try {
    out = Json::parse(text.begin(), text.end());
    return true;
  } catch (const Json::exception& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 5: ..." without the tag.
    std::string what = e.what();
    std::size_t tag = what.find("] ");
    error = "malformed JSON: " + (tag != std::string::npos ? what.substr(tag + 2) : what);
    return false;
  }
}

bool CheckDocument(const Json& document, DocumentKind kind, std::string& error) {
  auto objects = document.is_object() ? document.find("objects") : document.end();
  if (!document.is_object() || objects == document.end() || !objects->is_array()) {
    error = "expected a JSON object with an \"objects\" array";
    return false;
  }
  if (kind == DocumentKind::Template) {
    if (objects->size() != 1) {
      error = "a template has exactly one root object, this file has " +
              std::to_string(objects->size());
      return false;
    }
    if (!objects->front().is_object()) {
      error = "objects[0]: expected an object, got " + JsonSnippet(objects->front());
      return false;
    }
  }
  return true;
}

LoadResult BuildDocument(const Json& document, std::string_view source, DocumentKind kind,
                         const SceneFileOptions& options) {
  LoadResult result;
  auto fail = [&](std::string message) {
    ReportLoadError(result, std::string(source) + ": " + message);
    return result;
  };
  std::string error;
  if (!CheckDocument(document, kind, error)) {
    return fail(error);
  }
  const Json& objects = document["objects"];

  Scene& scene = options.scene != nullptr         ? *options.scene
                 : kind == DocumentKind::Template ? SceneManager::storageScene()
                                                  : SceneManager::activeScene();
  for (auto it = document.begin(); it != document.end(); ++it) {
    if (it.key() != "objects") {
      ReportLoadError(result, std::string(source) + ": unknown key " + Quoted(it.key()));
    }
  }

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
  Json document;
  std::string error;
  if (!detail::ParseJson(text, document, error)) {
    LoadResult result;
    detail::ReportLoadError(result, std::string(source) + ": " + error);
    return result;
  }
  return detail::BuildDocument(document, source, kind, options);
}

LoadResult LoadFile(const std::filesystem::path& path, detail::DocumentKind kind,
                    const SceneFileOptions& options) {
  std::string text;
  std::string error;
  if (!detail::ReadTextFile(path, text, error)) {
    LoadResult result;
    detail::ReportLoadError(result, path.string() + ": " + error);
    return result;
  }
  return LoadText(text, path.string(), kind, options);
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
