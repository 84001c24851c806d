/*
 * Converts a bundle's description to and from the text of bundle.json and decides which archive
 * paths are acceptable. Parsing checks the document from the outside in, first the root fields and
 * then each asset, and stops at the first problem, so a caller gets a complete description or an
 * error but no partial list. Writing does not run these checks, so a description with, say, an
 * empty name is written but refused when read back.
 */
#include "engine/assets/bundle_format.h"

#include <fmt/format.h>

#include <set>
#include <utility>

#include "engine/common/text.h"

namespace engine {

using Json = nlohmann::json;

// Walks the path segment by segment. The loop also runs once with start equal to the size, which
// catches a trailing slash: for "ui/" the second pass starts at 3, finds an empty segment and
// refuses the path.
bool IsSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos) {
    return false;
  }
  if (path.size() >= 2 && path[1] == ':') {
    return false;  // "C:..."
  }
  std::size_t start = 0;
  while (start <= path.size()) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view segment = path.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == "..") {
      return false;
    }
    start = end + 1;
  }
  return true;
}

std::string BundleDescriptionToJson(const BundleDescription& description) {
  Json assets = Json::array();
  for (const BundleAssetEntry& a : description.assets) {
    // Metadata that is not an object is written as {}, because the parser refuses any other type.
    assets.push_back({{"name", a.name},
                      {"kind", std::string(AssetKindName(a.kind))},
                      {"file", a.file},
                      {"metadata", a.metadata.is_object() ? a.metadata : Json::object()}});
  }
  Json root = {{"format", kBundleFormatVersion}, {"name", description.name}, {"assets", assets}};
  return root.dump(2) + "\n";
}

Result<BundleDescription> ParseBundleDescription(std::string_view json) {
  // With exceptions turned off, a syntax error gives a discarded value, the same one used for text
  // nested too deeply, so one test below covers both.
  const Json root = engine::text::JsonTooDeep(json) ? Json(Json::value_t::discarded)
                                                    : Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return Fail("bundle.json is not a JSON object");
  }
  // The type is tested before get<int>(); a format of 1.0 is a float to the JSON library and is
  // refused.
  if (!root.contains("format") || !root["format"].is_number_integer() ||
      root["format"].get<int>() != kBundleFormatVersion) {
    return Fail(fmt::format("bundle.json has an unknown format (this build reads format {})",
                            kBundleFormatVersion));
  }
  if (!root.contains("name") || !root["name"].is_string() ||
      root["name"].get<std::string>().empty()) {
    return Fail("bundle.json names no bundle");
  }
  if (!root.contains("assets") || !root["assets"].is_array()) {
    return Fail("bundle.json has no asset list");
  }
  BundleDescription description;
  description.name = root["name"].get<std::string>();
  std::set<std::pair<std::string, AssetKind>> seen;
  for (std::size_t i = 0; i < root["assets"].size(); ++i) {
    const Json& a = root["assets"][i];
    // A missing key, a value of another type and an asset that is not an object all give an empty
    // string, which the check below then refuses.
    auto text = [&](const char* key) -> std::string {
      return a.is_object() && a.contains(key) && a[key].is_string() ? a[key].get<std::string>()
                                                                    : std::string();
    };
    BundleAssetEntry entry;
    entry.name = text("name");
    entry.file = text("file");
    const auto kind = ParseAssetKind(text("kind"));
    if (entry.name.empty() || !kind || !IsSafeRelativePath(entry.file)) {
      return Fail(
          fmt::format("bundle.json asset {} needs a name, a known kind and a relative file", i));
    }
    entry.kind = *kind;
    if (a.contains("metadata")) {
      if (!a["metadata"].is_object()) {
        return Fail(fmt::format("bundle.json asset {}: metadata must be an object", entry.name));
      }
      entry.metadata = a["metadata"];
    }
    // The key is the lower-cased name with the kind: "Panel" and "panel" clash as two templates,
    // but a texture and a template may both be "panel".
    if (!seen.emplace(text::ToLowerAscii(entry.name), entry.kind).second) {
      return Fail(
          fmt::format("bundle.json lists the {} {} twice", AssetKindName(entry.kind), entry.name));
    }
    // The order of the file is kept, because Bundle uses positions in this list as slot indices
    // and returns the first entry for a lookup without a kind.
    description.assets.push_back(std::move(entry));
  }
  return description;
}

}  // namespace engine
