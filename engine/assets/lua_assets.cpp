/*
 * Exposes the asset classes, bundles and built-in resources to Lua scripts. BindAssets registers
 * each class; where a C++ member does not suit a script as it stands, a small free function adapts
 * types, checks arguments or turns a failed Status into an exception. Kinds arrive as strings and
 * pass through KindFromScript. Assets whose kind is known only at run time leave as a
 * DynamicAsset, whose traits call PushAsset to pick the class. Functions here that return a vector
 * or a string hand out copies, so changing one does not alter the asset.
 */
#include "engine/assets/lua_assets.h"

#include <stdexcept>
#include <string_view>
#include <vector>

#include "engine/assets/animation_clip.h"
#include "engine/assets/animation_curve.h"
#include "engine/assets/animator_controller.h"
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

// An unknown kind throws instead of counting as a missing asset, so a misspelt "textur" is not
// mistaken for a name that is absent. The list in the message is written by hand and has to follow
// ParseAssetKind.
AssetKind KindFromScript(std::string_view kind) {
  if (auto k = ParseAssetKind(kind)) {
    return *k;
  }
  throw std::invalid_argument(
      "unknown asset kind '" + std::string(kind) +
      "' (text, texture, sprite, audio, template, material, animation, controller)");
}

// ---- Asset ----
std::string KindOf(const Asset& a) {
  return std::string(AssetKindName(a.kind()));
}

// ---- TextAsset: .text and .bytes are both Lua strings (bytes unchanged) ----
std::string TextOf(const TextAsset& t) {
  return t.text();
}
// Copies the whole buffer as a range, so zero bytes inside it survive. Each read of .bytes makes
// the copy again, which a script reading a big asset in a loop should avoid by keeping the result.
std::vector<std::uint8_t> BytesOf(const TextAsset& t) {
  return std::vector<std::uint8_t>(t.bytes().begin(), t.bytes().end());
}

// ---- Bundle ----
std::shared_ptr<Bundle> LoadFromFile(std::string_view path) {
  // Comes back null when the open fails, and the reason is dropped here; a request from
  // LoadFromFileAsync keeps it in its error.
  return Bundle::Open(std::string(path)).value_or(nullptr);
}
std::shared_ptr<BundleOpenRequest> LoadFromFileAsync(std::string_view path) {
  return Bundle::OpenAsync(std::string(path));
}
// Wrapped in DynamicAsset so that the script gets the class of the asset's own kind: a texture
// then has width and GetPixel, which engine.Asset lacks.
DynamicAsset LoadAnyKind(Bundle& b, std::string_view name) {
  return {b.LoadAsset(name)};
}
DynamicAsset LoadOfKind(Bundle& b, std::string_view name, std::string_view kind) {
  // The kind is parsed before the bundle is asked, so an unknown kind throws even if no asset has
  // that name.
  return {b.LoadAsset(name, KindFromScript(kind))};
}
bool ContainsAny(const Bundle& b, std::string_view name) {
  return b.Contains(name);
}
// False means that the bundle has no such asset of that kind; an unknown kind throws instead.
bool ContainsOfKind(const Bundle& b, std::string_view name, std::string_view kind) {
  return b.Contains(name, KindFromScript(kind));
}
// Gives one name for each entry, in the order of entries() and without merging: a name shared by
// two entries appears twice.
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
  // The kind is parsed first here too, so a wrong one throws before the resources are searched.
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
  // A property the material lacks reads as 0, so a script needs HasProperty to tell it from one
  // that was set to 0.
  return m.GetFloat(n);
}
void SetFloat(Material& m, std::string_view n, float v) {
  m.SetFloat(n, v);
}
// A missing name gives a default Color here, and a default Vector4 in GetVector.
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
// An empty `t` takes the texture away but keeps the property: HasProperty stays true and
// GetTexture gives null.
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

// ---- AnimationCurve, AnimationClip, AnimatorController ----
std::vector<Keyframe> KeysOf(const AnimationCurve& c) {
  // The keys are copied, so editing the returned list leaves the curve as it was; AddKey and
  // RemoveKey change the curve itself.
  return {c.keys().begin(), c.keys().end()};
}
Keyframe KeyAt(const AnimationCurve& c, int index) {
  // Indices count from 0: a curve of 3 keys takes 0 to 2, while -1 and 3 throw. The test must come
  // before the cast, which would turn -1 into a huge index.
  if (index < 0 || index >= c.length()) {
    throw std::out_of_range("AnimationCurve: no key " + std::to_string(index));
  }
  return c.keys()[static_cast<std::size_t>(index)];
}
// Events are copies as well: a changed time on one of them does not reach the clip. To alter an
// event, clear the clip's events and add them anew.
std::vector<AnimationEvent> EventsOf(const AnimationClip& c) {
  return c.events();
}
void SetCurve(AnimationClip& clip, std::string_view path, std::string_view property,
              const AnimationCurve& curve) {
  // The clip reports a refused curve through its Status, which a script would not see; it becomes
  // an exception with the clip's own reason in the text.
  if (Status set = clip.SetCurve(std::string(path), property, curve); !set) {
    throw std::invalid_argument("AnimationClip.SetCurve: " + set.error());
  }
}
std::vector<std::string> CurvePropertiesOf(const AnimationClip& clip) {
  std::vector<std::string> names;
  for (const AnimationCurveBinding& b : clip.curves()) {
    // A curve on the object itself has an empty path and is listed by property alone. Path "Arm"
    // with property "x" gives "Arm:x", an empty path just "x".
    names.push_back(b.path.empty() ? b.propertyName : b.path + ":" + b.propertyName);
  }
  return names;
}
std::shared_ptr<AnimatorController> NewController(std::string_view name) {
  return std::make_shared<AnimatorController>(std::string(name));
}
void SetControllerState(AnimatorController& c, std::string_view name,
                        std::shared_ptr<AnimationClip> clip, float speed) {
  // The name is what GetClip and defaultState look a state up by, so an empty one is refused
  // before the controller changes.
  if (name.empty()) {
    throw std::invalid_argument("AnimatorController.SetState: the state needs a name");
  }
  c.SetState(std::string(name), std::move(clip), speed);
}
std::shared_ptr<AnimationClip> StateClip(const AnimatorController& c, std::string_view name) {
  const AnimatorControllerState* state = c.FindState(name);
  // Null can mean an unknown state or a state without a clip; stateNames tells the two apart.
  return state != nullptr ? state->clip : nullptr;
}
std::string DefaultStateOf(const AnimatorController& c) {
  return c.defaultState();
}
void SetDefaultStateOf(AnimatorController& c, std::string_view name) {
  // The default must name a state that exists already, so a script calls SetState first and
  // assigns defaultState afterwards. On failure the old default stays.
  if (c.FindState(name) == nullptr) {
    throw std::invalid_argument("AnimatorController: no state named '" + std::string(name) + "'");
  }
  c.setDefaultState(std::string(name));
}
std::shared_ptr<AnimationClip> NewClip(std::string_view name, float length) {
  return std::make_shared<AnimationClip>(std::string(name), length);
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
// A sprite of a rectangle of `texture` (pixels, (0, 0) at the top-left), pivot relative to it.
std::shared_ptr<Sprite> CreateSprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot) {
  // Scripts make sprites through this function, so its checks are what keeps a script's sprite
  // within its texture.
  if (!texture) {
    throw std::invalid_argument("Sprite.Create: texture is nil");
  }
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  // Written as a negated "all hold" so that NaN is refused too, since comparisons with it are
  // false. In a texture 64 wide, x 48 with width 16 ends at 64 and passes; width 17 ends at 65 and
  // throws. An empty rectangle is allowed.
  if (!(rect.x >= 0 && rect.y >= 0 && rect.width >= 0 && rect.height >= 0 &&
        rect.x + rect.width <= w && rect.y + rect.height <= h)) {
    throw std::invalid_argument("Sprite.Create: the rectangle lies outside the texture");
  }
  // The sprite takes the texture's name. Reading it beside std::move is fine: the move only casts
  // here, and the pointer is emptied later, inside the constructor call.
  return std::make_shared<Sprite>(texture->name(), std::move(texture), rect, pivot);
}

}  // namespace

// Picks the Lua class from kind(), not from the C++ type. The static casts are unchecked, so a
// class must report the kind listed for it here; a wrong one would be undefined behaviour. Each
// cast shares ownership with `asset`.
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
    case AssetKind::Controller:
      return LuaTraits<std::shared_ptr<AnimatorController>>::Push(
          L, std::static_pointer_cast<AnimatorController>(asset));
  }
  // Reached for a kind without a case above. Such an asset arrives as plain engine.Asset, with
  // just the common properties, so a new kind needs its own case. The switch has no default, which
  // lets compilers warn about a kind left out.
  LuaTraits<std::shared_ptr<Asset>>::Push(L, asset);
}

void BindAssets(LuaEnv& env) {
  // Registered ahead of the classes that name it as their base; what is listed here is common to
  // them all.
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

  // Has no constructor for scripts: Create is the way in, and it applies the range check.
  Class<Sprite>(env, "engine", "Sprite")
      .Base<Asset>()
      .Property<&SpriteTexture>("texture")
      .Property<&SpriteRect>("rect")
      .Property<&SpritePivot>("pivot")
      .Static<&CreateSprite>("Create", {"texture", "rect", "pivot"});

  Class<AudioClip>(env, "engine", "AudioClip")
      .Base<Asset>()
      .Property<&AudioClip::channels>("channels")
      .Property<&AudioClip::frequency>("frequency")
      .Property<&AudioClip::samples>("samples")
      .Property<&AudioClip::length>("length");

  Class<SceneObjectTemplate>(env, "engine", "SceneObjectTemplate")
      .Base<Asset>()
      .Property<&TemplateRoot>("root");

  // Getters and setters go by property name and value type, so the same name can hold a float and
  // a color at once. The wrappers above serve all but renderQueue, GetPropertyNames and the
  // constructor, which use Material directly.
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
      .Field<&AnimationEvent::functionName>("functionName")
      .Field<&AnimationEvent::stringParameter>("stringParameter");

  // Can be made empty, from time and value, or with both tangents as well; the four fields stay
  // open to change afterwards.
  Class<Keyframe>(env, "engine", "Keyframe")
      .Value()
      .Constructor<>()
      .Constructor<float, float>({"time", "value"})
      .Constructor<float, float, float, float>({"time", "value", "inTangent", "outTangent"})
      .Field<&Keyframe::time>("time")
      .Field<&Keyframe::value>("value")
      .Field<&Keyframe::inTangent>("inTangent")
      .Field<&Keyframe::outTangent>("outTangent");
  // GetKey goes through KeyAt for its range check, whereas Evaluate, AddKey and RemoveKey are
  // bound straight to the curve's own methods.
  Class<AnimationCurve>(env, "engine", "AnimationCurve")
      .Value()
      .Constructor<>()
      .Constructor<std::vector<Keyframe>>({"keys"})
      .Static<&AnimationCurve::Linear>("Linear", {"timeStart", "valueStart", "timeEnd", "valueEnd"})
      .Static<&AnimationCurve::Constant>("Constant", {"timeStart", "timeEnd", "value"})
      .Static<&AnimationCurve::EaseInOut>("EaseInOut",
                                          {"timeStart", "valueStart", "timeEnd", "valueEnd"})
      .Method<&AnimationCurve::Evaluate>("Evaluate", {"time"})
      .Method<&AnimationCurve::AddKey>("AddKey", {"key"})
      .Method<&AnimationCurve::RemoveKey>("RemoveKey", {"index"})
      .Method<&KeyAt>("GetKey", {"index"})
      .Property<&KeysOf>("keys")
      .Property<&AnimationCurve::length>("length");

  // A script builds a clip with NewClip and then fills it: SetCurve throws on a refused curve, and
  // events and curves are cleared separately.
  Class<AnimationClip>(env, "engine", "AnimationClip")
      .Base<Asset>()
      .Factory<&NewClip>({"name", "length"})
      .Property<&AnimationClip::length, &AnimationClip::setLength>("length")
      .Property<&AnimationClip::loop, &AnimationClip::setLoop>("loop")
      .Property<&EventsOf>("events")
      .Method<&AnimationClip::AddEvent>("AddEvent", {"event"})
      .Method<&AnimationClip::ClearEvents>("ClearEvents")
      .Method<&SetCurve>("SetCurve", {"path", "property", "curve"})
      .Method<&AnimationClip::ClearCurves>("ClearCurves")
      .Method<&CurvePropertiesOf>("GetCurveProperties");

  // The setter of defaultState is the checking one, so order matters in scripts: SetState("idle",
  // clip, 1) first, then defaultState = "idle".
  Class<AnimatorController>(env, "engine", "AnimatorController")
      .Base<Asset>()
      .Factory<&NewController>({"name"})
      .Property<&AnimatorController::stateNames>("stateNames")
      .Property<&DefaultStateOf, &SetDefaultStateOf>("defaultState")
      .Method<&SetControllerState>("SetState", {"name", "clip", "speed"})
      .Method<&StateClip>("GetClip", {"stateName"});

  // Wait is left out on purpose of polling: a script looks at isDone, and then at bundle or error.
  // progress offers no steps in between, just 0 until done and 1 after.
  Class<BundleOpenRequest>(env, "engine", "BundleOpenRequest")
      .Property<&BundleOpenRequest::isDone>("isDone")
      .Property<&BundleOpenRequest::progress>("progress")
      .Property<&BundleOpenRequest::bundle>("bundle")
      .Property<&BundleOpenRequest::error>("error");

  // LoadAsset and Contains are each bound twice, with and without a kind; the number of arguments
  // tells the two forms apart.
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

  // Has static functions only. Load needs a kind, while LoadText returns a TextAsset directly and
  // takes none.
  Class<BuiltinResources>(env, "engine", "BuiltinResources")
      .Static<&BuiltinLoad>("Load", {"path", "kind"})
      .Static<&BuiltinLoadText>("LoadText", {"path"});
}

}  // namespace engine
