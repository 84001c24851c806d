/*
 * Turns references into assets and assets into references. ResolveAssetRef tries a bundle first,
 * then the weak table that AssetRefFor fills, so an asset no bundle holds can still be found while
 * something else keeps it alive. The scope pointer and the table are plain globals without
 * locking.
 */
#include "engine/assets/asset_field.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/assets/bundle.h"
#include "engine/common/text.h"

namespace engine {
namespace {

Bundle* g_ScopeBundle = nullptr;

// Assets written out as references, by (bundle, kind, lower-case name). Weak: this never keeps
// an asset alive.
using Key = std::tuple<std::string, AssetKind, std::string>;
std::map<Key, std::weak_ptr<Asset>>& Remembered() {
  static std::map<Key, std::weak_ptr<Asset>> remembered;
  return remembered;
}
std::size_t g_PruneAt = 64;

Key KeyOf(std::string_view bundle, AssetKind kind, std::string_view name) {
  return {text::ToLowerAscii(bundle), kind, text::ToLowerAscii(name)};
}

}  // namespace

AssetReferenceScope::AssetReferenceScope(Bundle* bundle) : m_Previous(g_ScopeBundle) {
  g_ScopeBundle = bundle;
}

AssetReferenceScope::~AssetReferenceScope() {
  g_ScopeBundle = m_Previous;
}

Bundle* AssetReferenceScope::current() {
  return g_ScopeBundle;
}

Result<std::shared_ptr<Asset>> ResolveAssetRef(const AssetRef& ref, AssetKind kind) {
  if (ref.empty()) {
    return std::shared_ptr<Asset>();
  }
  std::shared_ptr<Bundle> bundle;
  if (!ref.bundle.empty()) {
    bundle = Bundle::FindLoaded(text::ToLowerAscii(ref.bundle));
  } else if (g_ScopeBundle != nullptr) {
    // Holds the bundle for the length of the lookup; it must already be owned by a shared_ptr, or
    // this throws.
    bundle = g_ScopeBundle->shared_from_this();
  }
  if (bundle) {
    if (auto asset = bundle->LoadAsset(ref.name, kind)) {
      return asset;
    }
  }
  auto& remembered = Remembered();
  // The key takes the bundle name as written, not the scope's. A reference without one thus
  // matches only assets whose bundleName() is empty.
  if (auto it = remembered.find(KeyOf(ref.bundle, kind, ref.name)); it != remembered.end()) {
    if (auto asset = it->second.lock(); asset && !asset->isUnloaded()) {
      return asset;
    }
  }
  if (bundle) {
    return Fail(
        fmt::format("bundle {} has no {} {}", bundle->name(), AssetKindName(kind), ref.name));
  }
  if (ref.bundle.empty()) {
    return Fail(fmt::format("{} {} names no bundle", AssetKindName(kind), ref.name));
  }
  return Fail(fmt::format("{} {}: bundle {} is not loaded", AssetKindName(kind), ref.name,
                          text::ToLowerAscii(ref.bundle)));
}

AssetRef AssetRefFor(const std::shared_ptr<Asset>& asset) {
  if (!asset) {
    return {};
  }
  auto& remembered = Remembered();
  if (remembered.size() >= g_PruneAt) {
    std::erase_if(remembered, [](const auto& entry) { return entry.second.expired(); });
    // The limit follows the survivors: with 50 left the next sweep waits for 100 entries, with 10
    // left for 64.
    g_PruneAt = std::max<std::size_t>(64, remembered.size() * 2);
  }
  // A later asset with the same bundle, kind and name replaces the earlier one.
  remembered[KeyOf(asset->bundleName(), asset->kind(), asset->name())] = asset;
  return AssetRef{asset->bundleName(), asset->name(), std::string(AssetKindName(asset->kind()))};
}

}  // namespace engine
