// Bundle: an opened resource bundle file — a zip archive holding `bundle.json` and the asset
// files. Assets are decoded on first lookup and cached while the bundle is loaded, so repeated
// lookups are table lookups. Unload(true) also unloads every asset taken from it.
//
// Opening is synchronous (Open) or runs on a background thread (OpenAsync, see
// bundle_open_request.h). Everything else is main-thread only. Loaded bundles are known by
// name (FindLoaded), which is how asset references between bundles resolve.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/bundle_format.h"
#include "engine/common/result.h"

namespace engine {

class BundleOpenRequest;
class Texture;
class Sprite;
class ZipReader;

class Bundle : public std::enable_shared_from_this<Bundle> {
 public:
  ~Bundle();
  Bundle(const Bundle&) = delete;
  Bundle& operator=(const Bundle&) = delete;

  // Opens a bundle file. Fails with "no such file", a damaged archive, a missing or invalid
  // bundle.json.
  static Result<std::shared_ptr<Bundle>> Open(const std::filesystem::path& path);
  // Starts opening on the background thread; poll the request (isDone) once per frame.
  static std::shared_ptr<BundleOpenRequest> OpenAsync(const std::filesystem::path& path);

  // The largest asset entry a bundle opened from now on reads (its header is checked before
  // anything is allocated); kDefaultMaxZipEntryBytes until set. For this run only.
  static void SetMaxEntryBytes(std::uint64_t bytes);
  static std::uint64_t MaxEntryBytes();

  // The name recorded in the bundle (by the packer: lower case).
  const std::string& name() const { return m_Description.name; }
  const std::filesystem::path& path() const { return m_Path; }
  bool isLoaded() const { return m_Loaded; }

  // The asset named `name` (ASCII case ignored) of `kind`, decoded on first use; nullptr when
  // the bundle has none, is unloaded, or the asset cannot be decoded (one error line, once).
  // A sprite lookup also finds a texture of that name, as a sprite of the whole texture.
  std::shared_ptr<Asset> LoadAsset(std::string_view name, AssetKind kind);
  // The first asset of that name in the bundle's list, of any kind.
  std::shared_ptr<Asset> LoadAsset(std::string_view name);
  template <AssetType T>
  std::shared_ptr<T> LoadAsset(std::string_view name) {
    return std::static_pointer_cast<T>(LoadAsset(name, T::kKind));
  }
  bool Contains(std::string_view name) const;
  bool Contains(std::string_view name, AssetKind kind) const;
  // The asset list of bundle.json.
  const std::vector<BundleAssetEntry>& entries() const { return m_Description.assets; }
  // Assets decoded so far (diagnostics and tests).
  std::size_t loadedAssetCount() const;

  // Closes the bundle. With `unloadAllLoadedObjects` every asset taken from it is unloaded as
  // well (its data freed, template objects destroyed) even if someone still holds it; without,
  // those assets stay usable by their holders. The bundle can load nothing afterwards.
  void Unload(bool unloadAllLoadedObjects);

  // The most recently opened loaded bundle of that name, or nullptr.
  static std::shared_ptr<Bundle> FindLoaded(std::string_view name);
  static std::vector<std::shared_ptr<Bundle>> AllLoaded();
  // Unloads every loaded bundle (tests and shutdown).
  static void UnloadAll(bool unloadAllLoadedObjects);

 private:
  struct Key {};

 public:
  Bundle(Key, std::filesystem::path path, std::unique_ptr<ZipReader> archive,
         BundleDescription description);

 private:
  friend class BundleLoaderThread;

  struct Slot {
    std::shared_ptr<Asset> asset;
    std::shared_ptr<Sprite> wholeSprite;  // textures: the sprite of the whole texture
    bool failed = false;                  // decoding failed; not tried again
  };
  struct NoCaseHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const noexcept;
  };
  struct NoCaseEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const noexcept;
  };

  // Opens without registering (the background thread registers on its own).
  static Result<std::shared_ptr<Bundle>> OpenUnregistered(const std::filesystem::path& path,
                                                          std::uint64_t maxEntryBytes);
  static void Register(const std::shared_ptr<Bundle>& bundle);
  void Unregister();

  // Index of the entry of that name and kind, or -1.
  int FindEntry(std::string_view name, AssetKind kind) const;
  std::shared_ptr<Asset> LoadEntry(std::size_t index);
  Result<std::shared_ptr<Texture>> TextureForFile(const std::string& file, bool readable,
                                                  const std::string& name);
  void ReportDecodeError(const BundleAssetEntry& entry, const std::string& error) const;

  std::filesystem::path m_Path;
  std::unique_ptr<ZipReader> m_Archive;
  BundleDescription m_Description;
  std::vector<Slot> m_Slots;  // parallel to the entries
  std::unordered_map<std::string, std::vector<std::uint32_t>, NoCaseHash, NoCaseEqual> m_ByName;
  std::unordered_map<std::string, std::shared_ptr<Texture>> m_TexturesByFile;
  bool m_Loaded = true;
};

}  // namespace engine
