/*
 * Translates asset kinds to words and back through one table, and runs the one-time unloading that
 * each kind completes in ReleaseData.
 */
#include "engine/assets/asset.h"

#include <array>
#include <utility>

namespace engine {
namespace {

constexpr std::array<std::pair<AssetKind, std::string_view>, 8> kKindNames = {{
    {AssetKind::Text, "text"},
    {AssetKind::Texture, "texture"},
    {AssetKind::Sprite, "sprite"},
    {AssetKind::Audio, "audio"},
    {AssetKind::Template, "template"},
    {AssetKind::Material, "material"},
    {AssetKind::Animation, "animation"},
    {AssetKind::Controller, "controller"},
}};

}  // namespace

std::string_view AssetKindName(AssetKind kind) {
  for (const auto& [k, name] : kKindNames) {
    if (k == kind) {
      return name;
    }
  }
  return "unknown";
}

std::optional<AssetKind> ParseAssetKind(std::string_view name) {
  for (const auto& [k, n] : kKindNames) {
    if (n == name) {
      return k;
    }
  }
  return std::nullopt;
}

void Asset::Unload() {
  if (m_Unloaded) {
    return;
  }
  // Set before ReleaseData runs, so an Unload reached again from there returns at once instead of
  // releasing twice.
  m_Unloaded = true;
  ReleaseData();
}

}  // namespace engine
