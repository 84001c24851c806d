/*
 * Picks the decoder for an asset kind and returns its result as a plain Asset, passing a failure
 * on unchanged. Materials and controllers need a second step: once parsed, their references are
 * looked up through ResolveAssetRef and the found assets stored in them. A lookup that fails costs
 * only a warning, while a parse failure fails the whole decode. References without a bundle name
 * depend on the AssetReferenceScope alive during the call.
 */
#include "engine/assets/asset_decoder.h"

#include <fmt/format.h>

#include <span>

#include "engine/assets/animation_clip.h"
#include "engine/assets/animator_controller.h"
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

// The view does not own the bytes, so the string must outlive each use of it.
std::span<const std::uint8_t> Bytes(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

// A decoded asset of one kind as an asset of any kind.
template <class T>
Result<std::shared_ptr<Asset>> AsAsset(Result<std::shared_ptr<T>> decoded) {
  if (!decoded) {
    return decoded.failure();
  }
  return std::shared_ptr<Asset>(std::move(*decoded));
}

}  // namespace

// A reference that names nothing leaves the property without a texture and says so in one
// warning line; the material still loads.
void AssetDecoder::ResolveTextures(Material& material) {
  for (auto& [property, slot] : material.m_Textures) {
    if (slot.ref.empty()) {
      continue;
    }
    const Result<std::shared_ptr<Asset>> texture = ResolveAssetRef(slot.ref, AssetKind::Texture);
    // The cast is unchecked and relies on having asked for AssetKind::Texture. A null pointer here
    // means the lookup failed, since an empty success comes only from an empty reference, skipped
    // above; error() therefore has a reason to print.
    slot.texture = std::static_pointer_cast<Texture>(texture.value_or(nullptr));
    if (!slot.texture) {
      log::Warning(fmt::format("material {}: {}: {}", material.name(), property, texture.error()));
    }
  }
}

// The same for the clips of a controller's states: a state whose clip names nothing plays
// nothing, and says so in one warning line.
void AssetDecoder::ResolveClips(AnimatorController& controller) {
  for (AnimatorControllerState& state : controller.m_States) {
    if (state.clipRef.empty()) {
      continue;
    }
    const Result<std::shared_ptr<Asset>> clip =
        ResolveAssetRef(state.clipRef, AssetKind::Animation);
    state.clip = std::static_pointer_cast<AnimationClip>(clip.value_or(nullptr));
    if (!state.clip) {
      log::Warning(
          fmt::format("controller {}: state {}: {}", controller.name(), state.name, clip.error()));
    }
  }
}

Result<std::shared_ptr<Asset>> AssetDecoder::Decode(
    AssetKind kind, const std::string& name, std::string data, const nlohmann::json& metadata,
    std::string_view sourceName, const std::optional<AudioClipOrigin>& audioOrigin) {
  // The object check comes first because value() throws on JSON that is not an object. Without the
  // key, the pixels are not requested as readable.
  const bool readable = metadata.is_object() && metadata.value("readable", false);
  switch (kind) {
    case AssetKind::Text:
      return std::shared_ptr<Asset>(std::make_shared<TextAsset>(name, std::move(data)));
    case AssetKind::Texture:
      return AsAsset(Texture::Decode(name, Bytes(data), readable));
    case AssetKind::Sprite: {
      // The sprite gets a texture of its own, decoded under the same name.
      Result<std::shared_ptr<Texture>> texture = Texture::Decode(name, Bytes(data), readable);
      if (!texture) {
        return texture.failure();
      }
      return std::shared_ptr<Asset>(Sprite::WholeTexture(name, *texture));
    }
    case AssetKind::Audio:
      return AsAsset(AudioClip::Decode(name, Bytes(data), audioOrigin));
    case AssetKind::Template:
      return AsAsset(SceneObjectTemplate::Parse(name, data, sourceName));
    case AssetKind::Material: {
      Result<std::shared_ptr<Material>> material = Material::Parse(name, data);
      if (material) {
        // Has to happen before AsAsset, which moves the material out of the result.
        ResolveTextures(**material);
      }
      return AsAsset(std::move(material));
    }
    case AssetKind::Animation:
      return AsAsset(AnimationClip::Parse(name, data));
    case AssetKind::Controller: {
      Result<std::shared_ptr<AnimatorController>> controller =
          AnimatorController::Parse(name, data);
      if (controller) {
        ResolveClips(**controller);
      }
      return AsAsset(std::move(controller));
    }
  }
  // Each enumerator returns inside the switch, so only a value outside the enum arrives here.
  return Fail("unknown asset kind");
}

}  // namespace engine
