// AssetDecoder: turns a file's bytes into the asset of a kind. Shared by bundles and the
// built-in resources, so every source decodes the same way.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/assets/audio_clip.h"
#include "engine/common/result.h"

namespace engine {

class AnimatorController;
class Material;

class AssetDecoder {
 public:
  // Decodes `data` as an asset of `kind` named `name`. A sprite is the whole decoded texture;
  // atlas sprites are cut by the bundle, which shares their texture. Materials resolve their
  // texture references against the loaded bundles (and AssetReferenceScope). `sourceName`
  // names the file in error lines of templates. `audioOrigin` (bundle entries) lets long audio
  // clips stream from their file instead of being decoded whole.
  static Result<std::shared_ptr<Asset>> Decode(
      AssetKind kind, const std::string& name, std::string data, const nlohmann::json& metadata,
      std::string_view sourceName, const std::optional<AudioClipOrigin>& audioOrigin = {});

  static void SetBundleName(Asset& asset, const std::string& bundleName) {
    asset.m_BundleName = bundleName;
  }

 private:
  static void ResolveTextures(Material& material);
  static void ResolveClips(AnimatorController& controller);
};

}  // namespace engine
