#include "engine/assets/asset_decoder.h"

#include <fmt/format.h>

#include <span>

#include "engine/assets/animation_clip.h"
#include "engine/assets/asset_field.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/scene_object_template.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/log/log.h"

namespace engine {
namespace {

std::span<const std::uint8_t> Bytes(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

// A reference that names nothing leaves the property without a texture and says so in one
// warning line; the material still loads.
void AssetDecoder::ResolveTextures(Material& material) {
  for (auto& [property, slot] : material.m_Textures) {
    if (slot.ref.empty()) {
      continue;
    }
    std::string error;
    slot.texture =
        std::static_pointer_cast<Texture>(ResolveAssetRef(slot.ref, AssetKind::Texture, error));
    if (!slot.texture) {
      log::Warning(fmt::format("material {}: {}: {}", material.name(), property, error));
    }
  }
}

std::shared_ptr<Asset> AssetDecoder::Decode(AssetKind kind, const std::string& name,
                                            std::string data, const nlohmann::json& metadata,
                                            std::string_view sourceName, std::string& error) {
  const bool readable = metadata.is_object() && metadata.value("readable", false);
  switch (kind) {
    case AssetKind::Text:
      return std::make_shared<TextAsset>(name, std::move(data));
    case AssetKind::Texture:
      return Texture::Decode(name, Bytes(data), readable, error);
    case AssetKind::Sprite: {
      auto texture = Texture::Decode(name, Bytes(data), readable, error);
      return texture ? Sprite::WholeTexture(name, texture) : nullptr;
    }
    case AssetKind::Audio:
      return AudioClip::Decode(name, Bytes(data), error);
    case AssetKind::Template:
      return SceneObjectTemplate::Parse(name, data, sourceName, error);
    case AssetKind::Material: {
      auto material = Material::Parse(name, data, error);
      if (material) {
        ResolveTextures(*material);
      }
      return material;
    }
    case AssetKind::Animation:
      return AnimationClip::Parse(name, data, error);
  }
  error = "unknown asset kind";
  return nullptr;
}

}  // namespace engine
