/*
 * Reads the dependency manifest from a bundle or from JSON text, writes it back, and answers
 * dependency queries from a sorted map. FromBundle only fetches the text asset and leaves the
 * checking to Parse, which builds the whole map before a manifest exists, so one bad entry fails
 * the whole manifest. The lists are returned as recorded; nothing here computes "all" from
 * "direct" or compares the two.
 */
#include "engine/assets/bundle_manifest.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include "engine/assets/bundle.h"
#include "engine/assets/bundle_format.h"
#include "engine/assets/text_asset.h"
#include "engine/common/text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// On failure `out` may already hold the names before the bad one; Parse then drops the whole
// entry.
bool ReadNames(const Json& in, std::vector<std::string>& out) {
  if (!in.is_array()) {
    return false;
  }
  for (const Json& n : in) {
    if (!n.is_string() || n.get<std::string>().empty()) {
      return false;
    }
    out.push_back(n.get<std::string>());
  }
  return true;
}

}  // namespace

Result<BundleManifest> BundleManifest::FromBundle(Bundle& bundle) {
  // Null also when the bundle has been unloaded or the asset fails to decode, so the message below
  // covers those cases too.
  auto text = bundle.LoadAsset<TextAsset>(kManifestAssetName);
  if (!text) {
    return Fail(
        fmt::format("bundle {} holds no text asset \"{}\"", bundle.name(), kManifestAssetName));
  }
  return Parse(text->text());
}

Result<BundleManifest> BundleManifest::Parse(std::string_view json) {
  const Json root = engine::text::JsonTooDeep(json) ? Json(Json::value_t::discarded)
                                                    : Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object() || !root.contains("bundles") ||
      !root["bundles"].is_object()) {
    return Fail("the manifest is not a JSON object with a \"bundles\" object");
  }
  std::map<std::string, Entry, std::less<>> bundles;
  for (const auto& [name, value] : root["bundles"].items()) {
    Entry entry;
    // The object test must come first, since value() throws on other types. A missing list counts
    // as empty, while one that is present but not an array, null included, is refused.
    if (!value.is_object() || !ReadNames(value.value("direct", Json::array()), entry.direct) ||
        !ReadNames(value.value("all", Json::array()), entry.all)) {
      return Fail(fmt::format(
          "the manifest entry of {} needs \"direct\" and \"all\" lists of names", name));
    }
    bundles.emplace(name, std::move(entry));
  }
  return BundleManifest(std::move(bundles));
}

std::string BundleManifest::ToJson() const {
  // Starts as an object so that an empty manifest is written as {}; a default Json would be null,
  // which Parse refuses.
  Json bundles = Json::object();
  for (const auto& [name, entry] : m_Bundles) {
    bundles[name] = {{"direct", entry.direct}, {"all", entry.all}};
  }
  return Json{{"format", 1}, {"bundles", bundles}}.dump(2) + "\n";
}

// The static empty list lets an unknown name return a reference that stays valid. Callers cannot
// tell that from a bundle without dependencies except through Contains. Names are matched exactly,
// including case.
const std::vector<std::string>& BundleManifest::GetAllDependencies(
    std::string_view bundleName) const {
  static const std::vector<std::string> kNone;
  auto it = m_Bundles.find(bundleName);
  return it != m_Bundles.end() ? it->second.all : kNone;
}

const std::vector<std::string>& BundleManifest::GetDirectDependencies(
    std::string_view bundleName) const {
  static const std::vector<std::string> kNone;
  auto it = m_Bundles.find(bundleName);
  return it != m_Bundles.end() ? it->second.direct : kNone;
}

std::vector<std::string> BundleManifest::GetAllBundles() const {
  std::vector<std::string> names;
  for (const auto& [name, entry] : m_Bundles) {
    names.push_back(name);
  }
  return names;
}

}  // namespace engine
