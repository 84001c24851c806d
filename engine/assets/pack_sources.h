// The per-file side of packing: what a source file's content must look like for its kind, the
// asset references inside templates and materials, and sprite sheets. The packer's planner
// (pack_plan.cpp) uses these; they are not meant for other callers.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/assets/bundle_format.h"
#include "engine/common/result.h"

namespace engine::pack_detail {

// One asset reference found in a template or material.
struct Reference {
  std::string bundle;  // lower case; "" for the referring file's own bundle
  std::string asset;
  std::string kind;  // "" when the reference does not say
};

// Every {"asset": NAME, "bundle": B?, "kind": K?} object anywhere in the document.
void CollectReferences(const nlohmann::json& document, std::vector<Reference>& out);

// The component types of a template (every object and child) that `isKnown` refuses, each
// once, in the order they first appear.
void CollectUnknownComponentTypes(const nlohmann::json& document,
                                  const std::function<bool(std::string_view)>& isKnown,
                                  std::vector<std::string>& out);

// Decodes images and sounds, parses templates, materials and animation clips: a file that
// would fail at run time fails the pack.
Status CheckAssetContent(AssetKind kind, const std::string& data);

// A sprite sheet's atlas texture (relative to the source folder) and one sprite entry per
// sprite, each pointing at that texture file with its rect and pivot.
struct SpriteSheet {
  std::string texture;
  bool readable = false;
  std::vector<BundleAssetEntry> sprites;
};
Result<SpriteSheet> ReadSpriteSheet(const std::filesystem::path& source, const std::string& file,
                                    const std::string& data);

}  // namespace engine::pack_detail
