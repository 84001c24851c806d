// Lua bindings of the asset types and bundles, in the global table `engine`: engine.Bundle
// (LoadFromFile, LoadFromFileAsync, LoadAsset, Unload, ...), engine.BundleOpenRequest,
// engine.BuiltinResources, and the assets engine.Asset, TextAsset (.text, .bytes), Texture,
// Sprite, AudioClip, SceneObjectTemplate, Material, AnimationClip (with AnimationEvent).
// Kinds are written as strings ("texture", "sprite", ...).
#pragma once

#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/lua/traits.h"

struct lua_State;

namespace engine {

class LuaEnv;

void BindAssets(LuaEnv& env);

// An asset that crosses into Lua as the class of its own kind (a Texture as engine.Texture,
// not as engine.Asset); nil for nullptr. Return it from bindings whose C++ result is the base.
struct DynamicAsset {
  std::shared_ptr<Asset> asset;
};

// Pushes an asset as its own kind's class.
void PushAsset(lua_State* L, const std::shared_ptr<Asset>& asset);

template <>
struct LuaTraits<DynamicAsset> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept {
    return LuaTraits<std::shared_ptr<Asset>>::Is(L, idx);
  }
  static DynamicAsset Get(lua_State* L, int idx) {
    return {LuaTraits<std::shared_ptr<Asset>>::Get(L, idx)};
  }
  static void Push(lua_State* L, const DynamicAsset& value) { PushAsset(L, value.asset); }
  static std::string Name() { return "engine.Asset?"; }
};

}  // namespace engine
