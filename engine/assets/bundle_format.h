// The description inside every bundle file: `bundle.json`, naming the bundle and listing its
// assets (name, kind, file inside the archive, metadata). The bundle reader and the packer
// share this code, so both sides agree on the format; docs/bundles.md describes it.
//
//   {"format": 1, "name": "ui_main",
//    "assets": [{"name": "panel", "kind": "template", "file": "ui/panel.template.json",
//                "metadata": {}}]}
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/common/result.h"

namespace engine {

inline constexpr int kBundleFormatVersion = 1;
inline constexpr std::string_view kBundleDescriptionEntry = "bundle.json";
// The manifest bundle's file name in the bundle root, and the text asset inside it.
inline constexpr std::string_view kManifestBundleName = "StreamingAssets";
inline constexpr std::string_view kManifestAssetName = "manifest";

struct BundleAssetEntry {
  std::string name;
  AssetKind kind = AssetKind::Text;
  std::string file;  // entry name inside the archive
  // Per-kind settings: textures {"readable": bool}; sprites {"rect": [x, y, w, h],
  // "pivot": [x, y], "readable": bool}; anything else is kept for the asset's users.
  nlohmann::json metadata = nlohmann::json::object();
};

struct BundleDescription {
  std::string name;
  std::vector<BundleAssetEntry> assets;
};

std::string BundleDescriptionToJson(const BundleDescription& description);
// Reads and checks a description: a known format version, a name, and for every asset a name,
// a known kind and a safe archive path; two assets of one kind may not share a name (names
// compare without regard to ASCII case).
Result<BundleDescription> ParseBundleDescription(std::string_view json);

// A relative path with "/" separators and no empty, "." or ".." segments, no backslash and no
// drive letter: the only paths the packer reads and the archives hold.
bool IsSafeRelativePath(std::string_view path);

}  // namespace engine
