// Asset: one piece of content taken out of a resource bundle or the built-in resources — a
// text, a texture, a sprite, an audio clip, a scene-object template, a material, an animation
// clip or an animator controller. Assets are shared (std::shared_ptr); unloading a bundle with its
// assets calls Unload on each, which frees the data at once even while scripts still hold the asset
// (it then reads as empty and `isUnloaded()` is true).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

enum class AssetKind { Text, Texture, Sprite, Audio, Template, Material, Animation, Controller };

// "text", "texture", "sprite", "audio", "template", "material", "animation", "controller": the
// words used in bundle.json, asset references and messages.
std::string_view AssetKindName(AssetKind kind);
std::optional<AssetKind> ParseAssetKind(std::string_view name);

class Asset {
 public:
  virtual ~Asset() = default;

  const std::string& name() const { return m_Name; }
  AssetKind kind() const { return m_Kind; }
  // The bundle it came from; "" for built-in resources and assets made in code.
  const std::string& bundleName() const { return m_BundleName; }
  bool isUnloaded() const { return m_Unloaded; }

  // Frees the data (pixels, samples, template objects) and marks the asset unloaded. Repeating
  // it does nothing.
  void Unload();

 protected:
  Asset(AssetKind kind, std::string name) : m_Name(std::move(name)), m_Kind(kind) {}
  Asset(const Asset&) = default;
  Asset& operator=(const Asset&) = default;
  // What Unload frees; each kind drops its own data here.
  virtual void ReleaseData() {}

 private:
  friend class Bundle;
  friend class AssetDecoder;

  std::string m_Name;
  AssetKind m_Kind;
  std::string m_BundleName;
  bool m_Unloaded = false;
};

// The C++ type of each kind, for the typed lookups (Bundle::LoadAsset<T>).
template <class T>
concept AssetType = std::is_base_of_v<Asset, T> && requires { T::kKind; };

}  // namespace engine
