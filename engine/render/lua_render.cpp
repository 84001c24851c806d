/*
 * Registers the camera and renderer classes with a Lua environment, so that scripts reach engine
 * objects through named properties and methods. BindRender is the single entry: it registers class
 * by class, Renderer ahead of the classes that name it as their base, and ends with the particle
 * bindings. The small functions before it serve as getters and setters for materials, sprites,
 * mesh names and bone lists, and split a screen ray into two vectors. They keep no state of their
 * own, so each access goes straight to the object.
 */
#include "engine/render/lua_render.h"

#include <memory>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/render/camera.h"
#include "engine/render/lua_particles.h"
#include "engine/render/renderer.h"

namespace engine {
namespace {

// Takes a non-const renderer because reading the material can create the renderer's own copy;
// SharedMaterial manages with a const one.
std::shared_ptr<Material> OwnMaterial(Renderer& r) {
  return r.material();
}
// The pointer arrives by value and is moved on, which spares a second reference-count change.
void SetOwnMaterial(Renderer& r, std::shared_ptr<Material> m) {
  r.setMaterial(std::move(m));
}
std::shared_ptr<Material> SharedMaterial(const Renderer& r) {
  return r.sharedMaterial();
}
void SetSharedMaterial(Renderer& r, std::shared_ptr<Material> m) {
  r.setSharedMaterial(std::move(m));
}
std::shared_ptr<Sprite> SpriteOf(const SpriteRenderer& r) {
  return r.sprite();
}
void SetSpriteOf(SpriteRenderer& r, std::shared_ptr<Sprite> s) {
  r.setSprite(std::move(s));
}
const std::string& MeshNameOf(const MeshRenderer& r) {
  return r.meshName();
}
void SetMeshNameOf(MeshRenderer& r, std::string name) {
  r.setMeshName(std::move(name));
}
std::vector<Transform*> BonesOf(const SkinnedMeshRenderer& r) {
  std::vector<Transform*> bones;
  for (const Ref<Transform>& b : r.bones()) {
    // Pushed even when the reference yields null, so a bone keeps the same index here as in
    // r.bones().
    bones.push_back(b.get());
  }
  return bones;
}
void SetBonesOf(SkinnedMeshRenderer& r, std::vector<Transform*> bones) {
  // Passes a whole new list in the order given, so a script that changes one bone must hand back
  // all the others too.
  r.setBones(std::vector<Ref<Transform>>(bones.begin(), bones.end()));
}
// Origin and direction each compute the ray anew, so a script that needs both must read them
// before the camera changes, or the halves belong to different rays.
Vector3 ScreenPointToRayOrigin(const Camera& c, Vector2 p) {
  return c.ScreenPointToRay(p).origin;
}
Vector3 ScreenPointToRayDirection(const Camera& c, Vector2 p) {
  return c.ScreenPointToRay(p).direction;
}

}  // namespace

void BindRender(LuaEnv& env) {
  // Properties given a getter alone have no setter for scripts: pixelRect, pixelWidth,
  // pixelHeight, aspect and the static main.
  ObjectClass<Camera, Component>(env, "Camera")
      .Property<&Camera::orthographic, &Camera::setOrthographic>("orthographic")
      .Property<&Camera::orthographicSize, &Camera::setOrthographicSize>("orthographicSize")
      .Property<&Camera::fieldOfView, &Camera::setFieldOfView>("fieldOfView")
      .Property<&Camera::nearClipPlane, &Camera::setNearClipPlane>("nearClipPlane")
      .Property<&Camera::farClipPlane, &Camera::setFarClipPlane>("farClipPlane")
      .Property<&Camera::depth, &Camera::setDepth>("depth")
      .Property<&Camera::isMain, &Camera::setIsMain>("isMain")
      .Property<&Camera::backgroundColor, &Camera::setBackgroundColor>("backgroundColor")
      .Property<&Camera::rect, &Camera::setRect>("rect")
      .Property<&Camera::pixelRect>("pixelRect")
      .Property<&Camera::pixelWidth>("pixelWidth")
      .Property<&Camera::pixelHeight>("pixelHeight")
      .Property<&Camera::aspect>("aspect")
      .Method<&Camera::WorldToScreenPoint>("WorldToScreenPoint", {"position"})
      .Method<&Camera::ScreenToWorldPoint>("ScreenToWorldPoint", {"position"})
      .Method<&Camera::WorldToViewportPoint>("WorldToViewportPoint", {"position"})
      .Method<&Camera::ViewportToWorldPoint>("ViewportToWorldPoint", {"position"})
      .Method<&ScreenPointToRayOrigin>("ScreenPointToRayOrigin", {"position"})
      .Method<&ScreenPointToRayDirection>("ScreenPointToRayDirection", {"position"})
      .StaticProperty<&Camera::main>("main")
      .Static<&Camera::allCameras>("GetAllCameras");

  ObjectClass<Renderer, Component>(env, "Renderer")
      .Property<&OwnMaterial, &SetOwnMaterial>("material")
      .Property<&SharedMaterial, &SetSharedMaterial>("sharedMaterial")
      .Property<&Renderer::sortingOrder, &Renderer::setSortingOrder>("sortingOrder");
  ObjectClass<MeshRenderer, Renderer>(env, "MeshRenderer")
      .Property<&MeshNameOf, &SetMeshNameOf>("mesh");
  ObjectClass<SkinnedMeshRenderer, MeshRenderer>(env, "SkinnedMeshRenderer")
      .Property<&SkinnedMeshRenderer::rootBone, &SkinnedMeshRenderer::setRootBone>("rootBone")
      .Property<&BonesOf, &SetBonesOf>("bones")
      .Property<&SkinnedMeshRenderer::updateWhenOffscreen,
                &SkinnedMeshRenderer::setUpdateWhenOffscreen>("updateWhenOffscreen");
  ObjectClass<SpriteRenderer, Renderer>(env, "SpriteRenderer")
      .Property<&SpriteOf, &SetSpriteOf>("sprite")
      .Property<&SpriteRenderer::color, &SpriteRenderer::setColor>("color")
      .Property<&SpriteRenderer::flipX, &SpriteRenderer::setFlipX>("flipX")
      .Property<&SpriteRenderer::flipY, &SpriteRenderer::setFlipY>("flipY");
  // Kept after the Renderer registration, since the particle system's renderer builds on that
  // class.
  BindParticleSystems(env);
}

}  // namespace engine
