/*
 * Turns project.json into a checked ProjectConfig. LoadProject parses the file and reads the
 * members through ReadOptional and ReadOptionalInt, which leave the default in place when a member
 * is missing and describe a bad one in a shared problem text. The layer pairs come last, because
 * ReadIgnoredLayerPairs looks up their names in the layers read before. On a failure the caller
 * gets an error that names the file, not a partly filled config.
 */
#include "app/project.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "engine/common/json_text.h"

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
  // get throws when the JSON value cannot become a T, such as a number for a string; a member that
  // is null is refused the same way for strings and lists.
  try {
    out = it->get<T>();
    return true;
  } catch (const json::exception&) {
    error = std::string("\"") + key + "\" has the wrong type";
    return false;
  }
}

// Reads an optional whole number within [low, high]; the range is checked on the JSON number
// itself, before any conversion, so that no value is truncated or overflows.
bool ReadOptionalInt(const json& doc, const char* key, const char* shown, int low, int high,
                     int& out, std::string& error) {
  auto it = doc.find(key);
  if (it == doc.end()) {
    return true;
  }
  // key is the member looked up in doc, while shown is the name used in messages: "width" is
  // reported as "screen.width".
  const std::string wrong = std::string("\"") + shown + "\" must be a whole number between " +
                            std::to_string(low) + " and " + std::to_string(high);
  // The library counts unsigned numbers as integers too, so the second test leaves signed ones
  // here. Parsed negative numbers take this path.
  if (it->is_number_integer() && !it->is_number_unsigned()) {
    const auto value = it->get<std::int64_t>();
    if (value >= low && value <= high) {
      out = static_cast<int>(value);
      return true;
    }
  } else if (it->is_number_unsigned()) {
    const auto value = it->get<std::uint64_t>();
    // The comparison with high comes first: a value that passes it fits an int, so the signed cast
    // for the lower bound cannot change it. 5000000000 fails at once.
    if (value <= static_cast<std::uint64_t>(high) && static_cast<std::int64_t>(value) >= low) {
      out = static_cast<int>(value);
      return true;
    }
  } else if (it->is_number_float()) {
    const double value = it->get<double>();
    // 60.0 is taken as 60, while 60.5 and 1e300 are refused before the cast to int, which would be
    // undefined for a value out of its range.
    if (std::isfinite(value) && std::trunc(value) == value && value >= low && value <= high) {
      out = static_cast<int>(value);
      return true;
    }
  } else {
    error = std::string("\"") + shown + "\" has the wrong type";
    return false;
  }
  error = wrong;
  return false;
}

// "ignoreLayerCollisions": [["Worker", "Worker"], ...], each name one of the layers.
bool ReadIgnoredLayerPairs(const json& doc, ProjectConfig& config, std::string& error) {
  auto it = doc.find("ignoreLayerCollisions");
  if (it == doc.end()) {
    return true;
  }
  const std::string shape = "\"ignoreLayerCollisions\" must be a list of [layer, layer] pairs";
  if (!it->is_array()) {
    error = shape;
    return false;
  }
  auto indexOf = [&](const json& name) {
    for (std::size_t i = 0; i < config.layers.size(); ++i) {
      // Unnamed layers are passed over, so an empty name in a pair matches none. If two layers
      // share a name, the lower index wins.
      if (!config.layers[i].empty() && name == config.layers[i]) {
        return static_cast<int>(i);
      }
    }
    return -1;
  };
  for (const json& pair : *it) {
    if (!pair.is_array() || pair.size() != 2 || !pair[0].is_string() || !pair[1].is_string()) {
      error = shape;
      return false;
    }
    const int a = indexOf(pair[0]);
    const int b = indexOf(pair[1]);
    if (a < 0 || b < 0) {
      // When both names are unknown, the message gives the first.
      error = "\"ignoreLayerCollisions\": no layer named \"" +
              (a < 0 ? pair[0] : pair[1]).get<std::string>() + "\"";
      return false;
    }
    // Both indexes may be equal, which makes objects of one layer ignore each other.
    config.ignoredLayerPairs.emplace_back(a, b);
  }
  return true;
}

}  // namespace

engine::Result<ProjectConfig> LoadProject(const std::filesystem::path& gameDir) {
  const std::filesystem::path file = gameDir / "project.json";
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return engine::Fail("cannot read " + file.string());
  }
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  engine::Result<json> parsed = engine::json_text::Parse(text);
  if (!parsed) {
    return engine::Fail(file.string() + " is not a JSON object: " + parsed.error());
  }
  const json& doc = *parsed;
  if (!doc.is_object()) {
    return engine::Fail(file.string() + " is not a JSON object");
  }

  ProjectConfig config;
  // The folder's name is the default, which a "name" member overwrites.
  config.name = gameDir.filename().string();
  std::string problem;
  // A named object, because screen is a reference that needs something to refer to when the member
  // is missing; the sizes then keep their defaults.
  const json empty = json::object();
  const json& screen = doc.contains("screen") ? doc["screen"] : empty;
  // The chain stops at the first failure, so problem describes that one. The comma expression sets
  // the text and yields false.
  const bool ok =
      ReadOptional(doc, "name", config.name, problem) &&
      ReadOptional(doc, "version", config.version, problem) &&
      ReadOptional(doc, "firstScene", config.firstScene, problem) &&
      ReadOptional(doc, "layers", config.layers, problem) &&
      ReadOptionalInt(doc, "frameRate", "frameRate", 1, 1000, config.frameRate, problem) &&
      ReadOptional(doc, "deviceModel", config.deviceModel, problem) &&
      ReadOptional(doc, "language", config.language, problem) &&
      (screen.is_object() || (problem = "\"screen\" must be an object", false)) &&
      ReadOptionalInt(screen, "width", "screen.width", 1, kMaxScreenSide, config.screenWidth,
                      problem) &&
      ReadOptionalInt(screen, "height", "screen.height", 1, kMaxScreenSide, config.screenHeight,
                      problem);
  if (!ok) {
    return engine::Fail(file.string() + ": " + problem);
  }
  if (config.firstScene.empty()) {
    return engine::Fail(file.string() + ": \"firstScene\" is missing");
  }
  if (config.layers.size() > 32) {
    return engine::Fail(file.string() + ": at most 32 layers");
  }
  if (!ReadIgnoredLayerPairs(doc, config, problem)) {
    return engine::Fail(file.string() + ": " + problem);
  }
  // Reached with an empty name when the file gives "" or when the folder path has no last part to
  // take a name from.
  if (config.name.empty()) {
    config.name = "game";
  }
  return config;
}

}  // namespace app
