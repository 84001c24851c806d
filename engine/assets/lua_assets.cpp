#include "engine/assets/lua_assets.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/assets/animation_clip.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/builtin_resources.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_open_request.h"
#include "engine/assets/material.h"
#include "engine/assets/scene_object_template.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/lua/binding.h"

namespace engine {
namespace {

AssetKind KindFromScript(std::string_view kind) {
  if (auto k = ParseAssetKind(kind)) {
    return *k;
  }
  throw std::invalid_argument("unknown asset kind '" + std::string(kind) +
                              "' (text, texture, sprite, audio, template, material, animation)");
}

// ---- Asset ----
std::string KindOf(const Asset& a) {
  return std::string(AssetKindName(a.kind()));
}

// ---- TextAsset: .text and .bytes are both Lua strings (bytes unchanged) ----
std::string TextOf(const TextAsset& t) {
  return t.text();
}
std::vector<std::uint8_t> BytesOf(const TextAsset& t) {
  return std::vector<std::uint8_t>(t.bytes().begin(), t.bytes().end());
}

// ---- Bundle ----
std::shared_ptr<Bundle> LoadFromFile(std::string_view path) {
  return Bundle::Open(std::string(path)).value_or(nullptr);
}
std::shared_ptr<BundleOpenRequest> LoadFromFileAsync(std::string_view path) {
  return Bundle::OpenAsync(std::string(path));
}
DynamicAsset LoadAnyKind(Bundle& b, std::string_view name) {
  return {b.LoadAsset(name)};
}
DynamicAsset LoadOfKind(Bundle& b, std::string_view name, std::string_view kind) {
  return {b.LoadAsset(name, KindFromScript(kind))};
}
bool ContainsAny(const Bundle& b, std::string_view name) {
  return b.Contains(name);
}
bool ContainsOfKind(const Bundle& b, std::string_view name, std::string_view kind) {
  return b.Contains(name, KindFromScript(kind));
}
std::vector<std::string> AssetNames(const Bundle& b) {
  std::vector<std::string> names;
  for (const auto& e : b.entries()) {
    names.push_back(e.name);
  }
  return names;
}
std::string BundlePathOf(const Bundle& b) {
  return b.path().string();
}
std::shared_ptr<Bundle> FindLoaded(std::string_view name) {
  return Bundle::FindLoaded(name);
}

// ---- BuiltinResources ----
DynamicAsset BuiltinLoad(std::string_view path, std::string_view kind) {
  return {BuiltinResources::Load(path, KindFromScript(kind))};
}
std::shared_ptr<TextAsset> BuiltinLoadText(std::string_view path) {
  return BuiltinResources::LoadText(path);
}

// ---- SceneObjectTemplate ----
SceneObject* TemplateRoot(const SceneObjectTemplate& t) {
  return t.root();
}

// ---- Material ----
float GetFloat(const Material& m, std::string_view n) {
  return m.GetFloat(n);
}
void SetFloat(Material& m, std::string_view n, float v) {
  m.SetFloat(n, v);
}
Color GetColor(const Material& m, std::string_view n) {
  return m.GetColor(n);
}
void SetColor(Material& m, std::string_view n, Color v) {
  m.SetColor(n, v);
}
Vector4 GetVector(const Material& m, std::string_view n) {
  return m.GetVector(n);
}
void SetVector(Material& m, std::string_view n, Vector4 v) {
  m.SetVector(n, v);
}
std::shared_ptr<Texture> GetTexture(const Material& m, std::string_view n) {
  return m.GetTexture(n);
}
void SetTexture(Material& m, std::string_view n, std::shared_ptr<Texture> t) {
  m.SetTexture(n, std::move(t));
}
bool HasProperty(const Material& m, std::string_view n) {
  return m.HasProperty(n);
}
std::string ShaderName(const Material& m) {
  return m.shaderName();
}
void SetShaderName(Material& m, std::string_view n) {
  m.setShaderName(std::string(n));
}

// ---- AnimationClip ----
std::vector<AnimationEvent> EventsOf(const AnimationClip& c) {
  return c.events();
}

// ---- Sprite ----
std::shared_ptr<Texture> SpriteTexture(const Sprite& s) {
  return s.texture();
}
Rect SpriteRect(const Sprite& s) {
  return s.rect();
}
Vector2 SpritePivot(const Sprite& s) {
  return s.pivot();
}

}  // namespace

void PushAsset(lua_State* L, const std::shared_ptr<Asset>& asset) {
  if (!asset) {
    lua_pushnil(L);
    return;
  }
  switch (asset->kind()) {
    case AssetKind::Text:
      return LuaTraits<std::shared_ptr<TextAsset>>::Push(
          L, std::static_pointer_cast<TextAsset>(asset));
    case AssetKind::Texture:
      return LuaTraits<std::shared_ptr<Texture>>::Push(L, std::static_pointer_cast<Texture>(asset));
    case AssetKind::Sprite:
      return LuaTraits<std::shared_ptr<Sprite>>::Push(L, std::static_pointer_cast<Sprite>(asset));
    case AssetKind::Audio:
      return LuaTraits<std::shared_ptr<AudioClip>>::Push(
          L, std::static_pointer_cast<AudioClip>(asset));
    case AssetKind::Template:
      return LuaTraits<std::shared_ptr<SceneObjectTemplate>>::Push(
          L, std::static_pointer_cast<SceneObjectTemplate>(asset));
    case AssetKind::Material:
      return LuaTraits<std::shared_ptr<Material>>::Push(L,
                                                        std::static_pointer_cast<Material>(asset));
    case AssetKind::Animation:
      return LuaTraits<std::shared_ptr<AnimationClip>>::Push(
          L, std::static_pointer_cast<AnimationClip>(asset));
  }
  LuaTraits<std::shared_ptr<Asset>>::Push(L, asset);
}

void BindAssets(LuaEnv& env) {
  Class<Asset>(env, "engine", "Asset")
      .Property<&Asset::name>("name")
      .Property<&KindOf>("kind")
      .Property<&Asset::bundleName>("bundleName")
      .Property<&Asset::isUnloaded>("isUnloaded");

  Class<TextAsset>(env, "engine", "TextAsset")
      .Base<Asset>()
      .Property<&TextOf>("text")
      .Property<&BytesOf>("bytes");

  Class<Texture>(env, "engine", "Texture")
      .Base<Asset>()
      .Property<&Texture::width>("width")
      .Property<&Texture::height>("height")
      .Property<&Texture::isReadable>("isReadable")
      .Method<&Texture::GetPixel>("GetPixel", {"x", "y"});

  Class<Sprite>(env, "engine", "Sprite")
      .Base<Asset>()
      .Property<&SpriteTexture>("texture")
      .Property<&SpriteRect>("rect")
      .Property<&SpritePivot>("pivot");

  Class<AudioClip>(env, "engine", "AudioClip")
      .Base<Asset>()
      .Property<&AudioClip::channels>("channels")
      .Property<&AudioClip::frequency>("frequency")
      .Property<&AudioClip::samples>("samples")
      .Property<&AudioClip::length>("length");

  Class<SceneObjectTemplate>(env, "engine", "SceneObjectTemplate")
      .Base<Asset>()
      .Property<&TemplateRoot>("root");

  Class<Material>(env, "engine", "Material")
      .Base<Asset>()
      .Constructor<std::string, std::string>({"name", "shaderName"})
      .Property<&ShaderName, &SetShaderName>("shaderName")
      .Property<&Material::renderQueue, &Material::setRenderQueue>("renderQueue")
      .Method<&HasProperty>("HasProperty", {"name"})
      .Method<&GetFloat>("GetFloat", {"name"})
      .Method<&SetFloat>("SetFloat", {"name", "value"})
      .Method<&GetColor>("GetColor", {"name"})
      .Method<&SetColor>("SetColor", {"name", "value"})
      .Method<&GetVector>("GetVector", {"name"})
      .Method<&SetVector>("SetVector", {"name", "value"})
      .Method<&GetTexture>("GetTexture", {"name"})
      .Method<&SetTexture>("SetTexture", {"name", "texture"})
      .Method<&Material::propertyNames>("GetPropertyNames");

  Class<AnimationEvent>(env, "engine", "AnimationEvent")
      .Value()
      .Constructor<>()
      .Field<&AnimationEvent::time>("time")
      .Field<&AnimationEvent::functionName>("functionName");
  Class<AnimationClip>(env, "engine", "AnimationClip")
      .Base<Asset>()
      .Property<&AnimationClip::length, &AnimationClip::setLength>("length")
      .Property<&EventsOf>("events")
      .Method<&AnimationClip::AddEvent>("AddEvent", {"event"});

  Class<BundleOpenRequest>(env, "engine", "BundleOpenRequest")
      .Property<&BundleOpenRequest::isDone>("isDone")
      .Property<&BundleOpenRequest::progress>("progress")
      .Property<&BundleOpenRequest::bundle>("bundle")
      .Property<&BundleOpenRequest::error>("error");

  Class<Bundle>(env, "engine", "Bundle")
      .Static<&LoadFromFile>("LoadFromFile", {"path"})
      .Static<&LoadFromFileAsync>("LoadFromFileAsync", {"path"})
      .Static<&FindLoaded>("FindLoaded", {"name"})
      .Static<&Bundle::UnloadAll>("UnloadAll", {"unloadAllLoadedObjects"})
      .Property<&Bundle::name>("name")
      .Property<&BundlePathOf>("path")
      .Property<&Bundle::isLoaded>("isLoaded")
      .Method<&LoadAnyKind>("LoadAsset", {"name"})
      .Method<&LoadOfKind>("LoadAsset", {"name", "kind"})
      .Method<&ContainsAny>("Contains", {"name"})
      .Method<&ContainsOfKind>("Contains", {"name", "kind"})
      .Method<&AssetNames>("GetAllAssetNames")
      .Method<&Bundle::Unload>("Unload", {"unloadAllLoadedObjects"});

  Class<BuiltinResources>(env, "engine", "BuiltinResources")
      .Static<&BuiltinLoad>("Load", {"path", "kind"})
      .Static<&BuiltinLoadText>("LoadText", {"path"});
}

}  // namespace engine
