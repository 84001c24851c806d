// BuiltinResources: assets shipped inside the game's data folder, as plain files under
// D/builtin/, found by their path without extension: Load<TextAsset>("language") reads
// D/builtin/language.txt (or .json, .bytes, ...). Each kind has its extensions (see
// extensionsFor). Loaded assets are shared while someone holds them. Built-in textures are
// readable. Main thread only.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/assets/text_asset.h"

namespace engine {

class BuiltinResources {
 public:
  // The asset at `path` (relative, "/"-separated, no extension) of `kind`, or nullptr when there
  // is none. A path that is absolute or has a ".." part is refused with an error line; a file
  // that cannot be decoded gives an error line.
  static std::shared_ptr<Asset> Load(std::string_view path, AssetKind kind);
  template <AssetType T>
  static std::shared_ptr<T> Load(std::string_view path) {
    return std::static_pointer_cast<T>(Load(path, T::kKind));
  }
  static std::shared_ptr<TextAsset> LoadText(std::string_view path) {
    return Load<TextAsset>(path);
  }

  // The file endings tried for a kind, in order (".txt", ".json", ... for text).
  static std::span<const std::string_view> extensionsFor(AssetKind kind);
  // D/builtin, from Application::dataPath(), unless another folder was set.
  static std::filesystem::path root();
  // Reads built-in resources from `folder` instead (an application package unpacked for a
  // desktop run); an empty path goes back to D/builtin.
  static void setRoot(std::filesystem::path folder);
  // Forgets the shared assets (the next Load reads the file again).
  static void ClearCache();
};

}  // namespace engine
