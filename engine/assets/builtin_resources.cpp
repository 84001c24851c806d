/*
 * Loads assets from a folder on disk by relative path and kind, trying the file endings that
 * belong to the kind. Load checks the path, asks the cache, then reads and decodes the first file
 * that exists. The cache holds weak pointers, so an asset nobody uses is freed and read again on
 * the next request. Folder and cache belong together in the per-context state, and changing one
 * empties the other.
 */
#include "engine/assets/builtin_resources.h"
#include "engine/files/read_file.h"

#include <fmt/format.h>

#include <array>
#include <fstream>
#include <map>
#include <sstream>
#include <utility>

#include "engine/app/application.h"
#include "engine/assets/asset_decoder.h"
#include "engine/assets/bundle_format.h"
#include "engine/context/context.h"
#include "engine/log/log.h"

namespace engine {
namespace {

// Order matters: if both help.txt and help.json exist, a text load of "help" takes the .txt file.
constexpr std::array<std::string_view, 10> kTextEndings = {
    ".txt", ".json", ".bytes", ".csv", ".xml", ".yaml", ".yml", ".html", ".htm", ".md"};
constexpr std::array<std::string_view, 3> kImageEndings = {".png", ".jpg", ".jpeg"};
constexpr std::array<std::string_view, 3> kAudioEndings = {".wav", ".ogg", ".flac"};
constexpr std::array<std::string_view, 1> kTemplateEndings = {".template.json"};
constexpr std::array<std::string_view, 1> kMaterialEndings = {".material.json"};
constexpr std::array<std::string_view, 1> kAnimationEndings = {".anim.json"};
constexpr std::array<std::string_view, 1> kControllerEndings = {".controller.json"};

// Per engine context: the folder set for this run and what was read from it.
struct BuiltinState {
  std::filesystem::path rootOverride;
  // The kind is part of the key, so one image loaded as texture and as sprite is decoded twice and
  // gives separate assets.
  std::map<std::pair<std::string, AssetKind>, std::weak_ptr<Asset>> cache;
};

std::map<std::pair<std::string, AssetKind>, std::weak_ptr<Asset>>& Cache() {
  return CurrentState<BuiltinState>().cache;
}

}  // namespace

std::span<const std::string_view> BuiltinResources::extensionsFor(AssetKind kind) {
  switch (kind) {
    case AssetKind::Text:
      return kTextEndings;
    case AssetKind::Texture:
    case AssetKind::Sprite:
      return kImageEndings;
    case AssetKind::Audio:
      return kAudioEndings;
    case AssetKind::Template:
      return kTemplateEndings;
    case AssetKind::Material:
      return kMaterialEndings;
    case AssetKind::Animation:
      return kAnimationEndings;
    case AssetKind::Controller:
      return kControllerEndings;
  }
  return {};
}

namespace {
std::filesystem::path& RootOverride() {
  return CurrentState<BuiltinState>().rootOverride;
}
}  // namespace

std::filesystem::path BuiltinResources::root() {
  if (!RootOverride().empty()) {
    return RootOverride();
  }
  return std::filesystem::path(Application::dataPath()) / "builtin";
}

void BuiltinResources::setRoot(std::filesystem::path folder) {
  RootOverride() = std::move(folder);
  // Keys are relative to the root; without this, paths would keep returning assets from the
  // previous folder.
  ClearCache();
}

void BuiltinResources::ClearCache() {
  Cache().clear();
}

std::shared_ptr<Asset> BuiltinResources::Load(std::string_view path, AssetKind kind) {
  if (!IsSafeRelativePath(path)) {
    log::Error(
        fmt::format("built-in resource path \"{}\" is refused: it must be relative, "
                    "without \"..\" parts",
                    path));
    return nullptr;
  }
  auto key = std::make_pair(std::string(path), kind);
  if (auto it = Cache().find(key); it != Cache().end()) {
    // An asset that was unloaded but is still held counts as a miss, so the caller gets fresh data
    // and the entry is replaced below.
    if (auto cached = it->second.lock(); cached && !cached->isUnloaded()) {
      return cached;
    }
  }
  const std::filesystem::path base = root() / std::string(path);
  for (std::string_view ending : extensionsFor(kind)) {
    std::filesystem::path file = base;
    // Appends to the last path part without a separator: "icons/star" becomes "icons/star.png",
    // and a dot already in the name survives.
    file += std::string(ending);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      continue;
    }
    Result<std::string> data = ReadWholeFile(file);
    if (!data) {
      // Only a missing file moves on to the next ending; one that cannot be read or decoded ends
      // the search.
      log::Error(fmt::format("built-in resource {} cannot be read", file.string()));
      return nullptr;
    }
    const std::string name = std::filesystem::path(std::string(path)).filename().string();
    // No audio origin is passed, so even long clips are decoded whole.
    Result<std::shared_ptr<Asset>> asset = AssetDecoder::Decode(
        kind, name, std::move(*data), nlohmann::json{{"readable", true}}, file.string());
    if (!asset) {
      log::Error(fmt::format("built-in resource {}: {}", file.string(), asset.error()));
      return nullptr;
    }
    Cache()[key] = *asset;
    return *asset;
  }
  // Nothing is logged when no ending matches; the null pointer is the only sign.
  return nullptr;
}

}  // namespace engine
