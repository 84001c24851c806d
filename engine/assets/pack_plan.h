// The first half of packing bundles (`morna pack`): reads SRC/bundles.json, checks every asset
// file, and works out each bundle's assets (names and kinds from the file names), its direct
// dependencies (declared plus those that template and material references imply) and all its
// dependencies in build order. Nothing is written here, so a failure leaves the output folder
// untouched.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/common/result.h"

namespace engine {

struct PackedBundle {
  BundleDescription description;  // lower-case name and the asset list
  // Archive entries to copy from SRC, in order (asset files and atlas textures, once each).
  std::vector<std::string> files;
  std::vector<std::string> direct;  // direct dependencies
  std::vector<std::string> all;     // all dependencies, each before the bundles that need it
};

struct PackPlan {
  std::vector<PackedBundle> bundles;  // in the order of bundles.json
  BundleManifest manifest;
};

// The kind a source file packs as, and the asset name it gets: `.template.json`,
// `.material.json`, `.anim.json` and `.sprites.json` (a sprite sheet) first, else by the last
// extension. Nothing for an extension no kind takes.
struct SourceKind {
  AssetKind kind;
  std::string name;
  bool spriteSheet = false;
};
std::optional<SourceKind> KindOfSourceFile(std::string_view path);

// Told about each source file as it is checked: its path, how many were checked before it,
// and how many there are.
using PackFileProgress =
    std::function<void(const std::string& file, std::size_t done, std::size_t total)>;

// Whether a component type name is known to the program that will load the templates; when
// given, a template naming another type is refused.
using ComponentTypeCheck = std::function<bool(std::string_view type)>;

// Builds the plan. A failure gives every problem found, one line each, naming the file, bundle
// or cycle at fault.
Result<PackPlan> PlanPack(const std::filesystem::path& source, const PackFileProgress& onFile = {},
                          const ComponentTypeCheck& isComponentType = {});

}  // namespace engine
