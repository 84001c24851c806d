#include "app/project.h"

#include <fstream>
#include <nlohmann/json.hpp>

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

std::optional<ProjectConfig> LoadProject(const std::filesystem::path& gameDir, std::string& error) {
  const std::filesystem::path file = gameDir / "project.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    error = "cannot read " + file.string();
    return std::nullopt;
  }
  json doc = json::parse(in, nullptr, /*allow_exceptions=*/false);
  if (doc.is_discarded() || !doc.is_object()) {
    error = file.string() + " is not a JSON object";
    return std::nullopt;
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
    error = file.string() + ": " + problem;
    return std::nullopt;
  }
  if (config.firstScene.empty()) {
    error = file.string() + ": \"firstScene\" is missing";
    return std::nullopt;
  }
  if (config.frameRate <= 0 || config.frameRate > 1000) {
    error = file.string() + ": \"frameRate\" must be between 1 and 1000";
    return std::nullopt;
  }
  if (config.screenWidth <= 0 || config.screenHeight <= 0) {
    error = file.string() + ": the screen size must be positive";
    return std::nullopt;
  }
  if (config.layers.size() > 32) {
    error = file.string() + ": at most 32 layers";
    return std::nullopt;
  }
  if (config.name.empty()) {
    config.name = "game";
  }
  return config;
}

}  // namespace app
