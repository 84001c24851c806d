// Asset references: how an AssetRef {bundle, name, kind} written in a template, scene or
// material finds its asset among the loaded bundles, and the field conversion that lets a
// component declare a field of an asset type (`std::shared_ptr<Sprite> m_Sprite;` with
// `r.Field("sprite", m_Sprite)`): files then set it with {"bundle": "ui", "asset": "icon"}.
#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/assets/asset.h"
#include "engine/base/field_value.h"
#include "engine/base/reflector.h"
#include "engine/common/result.h"

namespace engine {

class Bundle;

// While one is alive, references without a bundle name mean assets of `bundle` (the bundle
// whose template or material is being read). Scopes nest; main thread only.
class AssetReferenceScope {
 public:
  explicit AssetReferenceScope(Bundle* bundle);
  ~AssetReferenceScope();
  AssetReferenceScope(const AssetReferenceScope&) = delete;
  AssetReferenceScope& operator=(const AssetReferenceScope&) = delete;
  static Bundle* current();

 private:
  Bundle* m_Previous;
};

// The asset a reference names, of `kind`: from the loaded bundle it names (bundle names compare
// in lower case), or from the scope's bundle when it names none; failing that, an asset that
// was written out as this reference (AssetRefFor) and is still alive, so that a clone keeps a
// texture made in code or a built-in one. An empty reference gives nullptr; a reference that
// names nothing fails with the reason.
Result<std::shared_ptr<Asset>> ResolveAssetRef(const AssetRef& ref, AssetKind kind);

// The reference that names an asset (empty for nullptr); it also remembers the asset (weakly)
// under that reference for ResolveAssetRef.
AssetRef AssetRefFor(const std::shared_ptr<Asset>& asset);

template <class T>
struct FieldTraits<std::shared_ptr<T>, std::enable_if_t<AssetType<T>>> {
  static FieldValue ToValue(const std::shared_ptr<T>& v) { return AssetRefFor(v); }
  static bool FromValue(const FieldValue& in, std::shared_ptr<T>& out, std::string& error) {
    if (in.isNull()) {
      out.reset();
      return true;
    }
    const AssetRef* ref = in.As<AssetRef>();
    if (ref == nullptr) {
      error =
          std::string("expected an asset reference, got ") + std::string(FieldKindName(in.kind()));
      return false;
    }
    if (ref->empty()) {
      out.reset();
      return true;
    }
    Result<std::shared_ptr<Asset>> asset = ResolveAssetRef(*ref, T::kKind);
    if (!asset) {
      error = asset.error();
      return false;
    }
    out = std::static_pointer_cast<T>(std::move(*asset));
    return true;
  }
  static FieldType Describe() {
    FieldType t{FieldKind::Asset};
    t.typeName = std::string(AssetKindName(T::kKind));
    return t;
  }
};

}  // namespace engine
