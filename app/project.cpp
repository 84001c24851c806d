#include "app/project.h"

#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/common/text.h"

namespace app {
namespace {

using nlohmann::json;

// Reads an optional member of the expected kind; a member of another kind is an error.
template <class T>
bool ReadOptional(const json& doc, const char* key, T& out, std::string& error) {
  auto it = doc.find(key);
  if (it == doc.end()) {
    return true;
  }
  try {
    out = it->get<T>();
    return true;
  } catch (const json::exception&) {
    error = std::string("\"") + key + "\" has the wrong type";
    return false;
  }
}

}  // namespace

engine::Result<ProjectConfig> LoadProject(const std::filesystem::path& gameDir) {
  const std::filesystem::path file = gameDir / "project.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return engine::Fail("cannot read " + file.string());
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  json doc = engine::text::JsonTooDeep(text)
                 ? json(json::value_t::discarded)
                 : json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    return engine::Fail(file.string() + " is not a JSON object");
  }

  ProjectConfig config;
  config.name = gameDir.filename().string();
  std::string problem;
  const json empty = json::object();
  const json& screen = doc.contains("screen") ? doc["screen"] : empty;
  const bool ok = ReadOptional(doc, "name", config.name, problem) &&
                  ReadOptional(doc, "version", config.version, problem) &&
                  ReadOptional(doc, "firstScene", config.firstScene, problem) &&
                  ReadOptional(doc, "layers", config.layers, problem) &&
                  ReadOptional(doc, "frameRate", config.frameRate, problem) &&
                  ReadOptional(doc, "deviceModel", config.deviceModel, problem) &&
                  ReadOptional(doc, "language", config.language, problem) &&
                  (screen.is_object() || (problem = "\"screen\" must be an object", false)) &&
                  ReadOptional(screen, "width", config.screenWidth, problem) &&
                  ReadOptional(screen, "height", config.screenHeight, problem);
  if (!ok) {
    return engine::Fail(file.string() + ": " + problem);
  }
  if (config.firstScene.empty()) {
    return engine::Fail(file.string() + ": \"firstScene\" is missing");
  }
  if (config.frameRate <= 0 || config.frameRate > 1000) {
    return engine::Fail(file.string() + ": \"frameRate\" must be between 1 and 1000");
  }
  if (config.screenWidth <= 0 || config.screenHeight <= 0) {
    return engine::Fail(file.string() + ": the screen size must be positive");
  }
  if (config.layers.size() > 32) {
    return engine::Fail(file.string() + ": at most 32 layers");
  }
  if (config.name.empty()) {
    config.name = "game";
  }
  return config;
}

}  // namespace app
