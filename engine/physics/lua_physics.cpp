/*
 * Exposes physics to Lua scripts: plain values such as Bounds, Ray and RayHit, the collider and
 * body components, and the static query and layer functions. BindPhysics is the single entry point
 * and runs the three binding groups in turn. The small free functions above them are adapters that
 * give each overload, or each call with fewer arguments, a function of its own whose address can
 * be a template argument. The quoted names are what scripts see, so changing one changes the
 * script interface.
 */
#include "engine/physics/lua_physics.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/base/lua_ref.h"
#include "engine/base/scene_object.h"
#include "engine/lua/bind_enum_names.h"
#include "engine/lua/binding.h"
#include "engine/physics/bounds.h"
#include "engine/physics/character_controller.h"
#include "engine/physics/collider.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"

namespace engine {
namespace {

// Offered to scripts as Physics.Infinity; no finite hit distance exceeds it.
constexpr float kNoLimit = std::numeric_limits<float>::infinity();

// Normalizes the direction so that distances along the ray are in world units: (0, 3, 4) becomes
// (0, 0.6, 0.8).
Ray MakeRay(Vector3 origin, Vector3 direction) {
  return Ray{origin, direction.Normalized()};
}
Ray2D MakeRay2D(Vector2 origin, Vector2 direction) {
  return Ray2D{origin, direction.Normalized()};
}
// Stands in for the two-argument constructor, since C++ does not let the address of a constructor
// be taken. The size is the full one: (2, 4, 6) is stored as extents (1, 2, 3).
Bounds MakeBounds(Vector3 center, Vector3 size) {
  return Bounds(center, size);
}

// The size is not stored but worked out from the extents, so it is bound as a property with a
// getter and a setter instead of as a field.
Vector3 BoundsSize(const Bounds& b) {
  return b.size();
}
// Takes the box by reference because it is changed in place.
void SetBoundsSize(Bounds& b, Vector3 size) {
  b.setSize(size);
}
Vector3 BoundsMin(const Bounds& b) {
  return b.min();
}
Vector3 BoundsMax(const Bounds& b) {
  return b.max();
}
// Encapsulate is overloaded on point and box, so its bare name is ambiguous as a template
// argument; this function and the next one each pick one overload.
void EncapsulatePoint(Bounds& b, Vector3 p) {
  b.Encapsulate(p);
}
void EncapsulateBounds(Bounds& b, const Bounds& o) {
  b.Encapsulate(o);
}

Collider* HitCollider(const RayHit& h) {
  return h.collider.get();
}
Transform* HitTransform(const RayHit& h) {
  // The reference may resolve to null, in which case the script gets no transform instead of a
  // null being dereferenced.
  Collider* c = h.collider.get();
  return c != nullptr ? &c->transform() : nullptr;
}

// Builds the ray again with a unit direction, because a script can assign any vector to
// Ray.direction after construction. maxDistance and the reported distance are then both in world
// units, whatever length the direction had.
std::optional<RayHit> ColliderRaycast(const Collider& c, const Ray& ray, float maxDistance) {
  return c.Raycast(MakeRay(ray.origin, ray.direction), maxDistance);
}

// A function pointer does not carry default arguments, so each shorter call needs its own
// function; leaving the arguments out here lets the defaults of Physics::Raycast apply. The
// direction is handed on as the script gave it.
std::optional<RayHit> CastFrom(Vector3 o, Vector3 d) {
  return Physics::Raycast({o, d});
}
std::optional<RayHit> CastFromFar(Vector3 o, Vector3 d, float maxDistance) {
  return Physics::Raycast({o, d}, maxDistance);
}
// The mask has the same signed type that GetMask returns, so a script can pass that result
// straight in, including a negative one that contains layer 31.
std::optional<RayHit> CastFromMasked(Vector3 o, Vector3 d, float maxDistance, std::int32_t mask) {
  return Physics::Raycast({o, d}, maxDistance, mask);
}
std::optional<RayHit> CastRay(const Ray& r) {
  return Physics::Raycast(r);
}
std::optional<RayHit> CastRayFar(const Ray& r, float maxDistance) {
  return Physics::Raycast(r, maxDistance);
}
std::optional<RayHit> CastRayMasked(const Ray& r, float maxDistance, std::int32_t mask) {
  return Physics::Raycast(r, maxDistance, mask);
}
// The RaycastAll adapters return a list, where the Raycast ones return one optional hit.
std::vector<RayHit> CastAllRay(const Ray& r) {
  return Physics::RaycastAll(r);
}
std::vector<RayHit> CastAllRayFar(const Ray& r, float maxDistance) {
  return Physics::RaycastAll(r, maxDistance);
}
std::vector<RayHit> CastAllRayMasked(const Ray& r, float maxDistance, std::int32_t mask) {
  return Physics::RaycastAll(r, maxDistance, mask);
}
// The one RaycastAll form that takes origin and direction separately; for the shorter forms a
// script passes a Ray.
std::vector<RayHit> CastAllFromMasked(Vector3 o, Vector3 d, float maxDistance, std::int32_t mask) {
  return Physics::RaycastAll({o, d}, maxDistance, mask);
}
// The two-argument form means ignoring the pair. Turning it on again takes the three-argument form
// with false.
void IgnorePair(int a, int b) {
  Physics::IgnoreLayerCollision(a, b, true);
}
void SetIgnorePair(int a, int b, bool ignore) {
  Physics::IgnoreLayerCollision(a, b, ignore);
}

std::int32_t MaskOfList(const std::vector<std::string>& names) {
  return PhysicsLayers::GetMask(names);
}
// Together with the next two, lets a script pass up to three names without building a list; longer
// sets go through the list form. The temporary vector lives until the call returns, so the span
// made from it stays valid throughout.
std::int32_t MaskOf1(const std::string& a) {
  return PhysicsLayers::GetMask(std::vector<std::string>{a});
}
std::int32_t MaskOf2(const std::string& a, const std::string& b) {
  return PhysicsLayers::GetMask(std::vector<std::string>{a, b});
}
std::int32_t MaskOf3(const std::string& a, const std::string& b, const std::string& c) {
  return PhysicsLayers::GetMask(std::vector<std::string>{a, b, c});
}
// Gives the binding a plain string parameter in place of the string_view. An unknown name reaches
// the script as -1.
int NameToLayer(const std::string& name) {
  return PhysicsLayers::NameToLayer(name);
}

// LayerMask has no objects of its own: a class of statics only.
struct LayerMaskStatics {};

void BindValues(LuaEnv& env) {
  // Extents is a plain field, so writing it skips the absolute value taken by the constructor, and
  // a script has to keep its parts at 0 or more. Min and max have no setter and follow the centre
  // and extents.
  Class<Bounds>(env, "engine", "Bounds")
      .Value()
      .Constructor<>()
      .Factory<&MakeBounds>({"center", "size"})
      .Field<&Bounds::center>("center")
      .Field<&Bounds::extents>("extents")
      .Property<&BoundsSize, &SetBoundsSize>("size")
      .Property<&BoundsMin>("min")
      .Property<&BoundsMax>("max")
      .Method<&Bounds::Contains>("Contains", {"point"})
      .Method<&Bounds::Intersects>("Intersects", {"bounds"})
      .Method<&EncapsulatePoint>("Encapsulate", {"point"})
      .Method<&EncapsulateBounds>("Encapsulate", {"bounds"})
      .Method<&Bounds::Expand>("Expand", {"amount"})
      .Method<&Bounds::ClosestPoint>("ClosestPoint", {"point"})
      .Method<&Bounds::SqrDistance>("SqrDistance", {"point"})
      .Method<&Bounds::IntersectRay>("IntersectRay", {"ray"});

  // Just the factory normalizes; assigning the direction field stores the vector as given.
  Class<Ray>(env, "engine", "Ray")
      .Value()
      .Factory<&MakeRay>({"origin", "direction"})
      .Field<&Ray::origin>("origin")
      .Field<&Ray::direction>("direction")
      .Method<&Ray::GetPoint>("GetPoint", {"distance"});

  Class<Ray2D>(env, "engine", "Ray2D")
      .Value()
      .Factory<&MakeRay2D>({"origin", "direction"})
      .Field<&Ray2D::origin>("origin")
      .Field<&Ray2D::direction>("direction")
      .Method<&Ray2D::GetPoint>("GetPoint", {"distance"});

  // No constructor or factory is bound, as hits come out of the ray casts. The collider and
  // transform are looked up through the reference when they are read.
  Class<RayHit>(env, "engine", "RayHit")
      .Value()
      .Field<&RayHit::point>("point")
      .Field<&RayHit::normal>("normal")
      .Field<&RayHit::distance>("distance")
      .Property<&HitCollider>("collider")
      .Property<&HitTransform>("transform");
}

void BindComponents(LuaEnv& env) {
  // Bound before the four classes that name it as their base. Properties with a setter go through
  // the C++ setter, so writes from scripts get the same length checks and notify the physics world
  // just as C++ callers do.
  ObjectClass<Collider, Component>(env, "Collider")
      .Property<&Collider::isTrigger, &Collider::setIsTrigger>("isTrigger")
      .Property<&Collider::center, &Collider::setCenter>("center")
      .Property<&Collider::bounds>("bounds")
      .Property<&Collider::attachedRigidbody>("attachedRigidbody")
      .Method<&ColliderRaycast>("Raycast", {"ray", "maxDistance"})
      .Method<&Collider::ClosestPoint>("ClosestPoint", {"position"});
  ObjectClass<BoxCollider, Collider>(env, "BoxCollider")
      .Property<&BoxCollider::size, &BoxCollider::setSize>("size");
  ObjectClass<SphereCollider, Collider>(env, "SphereCollider")
      .Property<&SphereCollider::radius, &SphereCollider::setRadius>("radius");
  ObjectClass<CapsuleCollider, Collider>(env, "CapsuleCollider")
      .Property<&CapsuleCollider::radius, &CapsuleCollider::setRadius>("radius")
      .Property<&CapsuleCollider::height, &CapsuleCollider::setHeight>("height")
      .Property<&CapsuleCollider::direction, &CapsuleCollider::setDirection>("direction");
  // The getter-only properties report the outcome of moves. Move returns the flag bits, while
  // SimpleMove returns whether the capsule is grounded.
  ObjectClass<CharacterController, Collider>(env, "CharacterController")
      .Property<&CharacterController::radius, &CharacterController::setRadius>("radius")
      .Property<&CharacterController::height, &CharacterController::setHeight>("height")
      .Property<&CharacterController::isGrounded>("isGrounded")
      .Property<&CharacterController::collisionFlags>("collisionFlags")
      .Property<&CharacterController::velocity>("velocity")
      .Method<&CharacterController::Move>("Move", {"motion"})
      .Method<&CharacterController::SimpleMove>("SimpleMove", {"speed"});
  // Lets scripts test the integer from Move by name: a result of 5 is Sides (1) plus Below (4).
  BindEnumNames<CollisionFlags>(env, "engine", "CollisionFlags");
  // Position and rotation are bound without setters; scripts change them through MovePosition and
  // MoveRotation.
  ObjectClass<Rigidbody, Component>(env, "Rigidbody")
      .Property<&Rigidbody::isKinematic, &Rigidbody::setIsKinematic>("isKinematic")
      .Property<&Rigidbody::useGravity, &Rigidbody::setUseGravity>("useGravity")
      .Property<&Rigidbody::velocity, &Rigidbody::setVelocity>("velocity")
      .Property<&Rigidbody::position>("position")
      .Property<&Rigidbody::rotation>("rotation")
      .Method<&Rigidbody::MovePosition>("MovePosition", {"position"})
      .Method<&Rigidbody::MoveRotation>("MoveRotation", {"rotation"});
}

void BindQueries(LuaEnv& env) {
  // Entries that share a name are overloads. The argument count alone does not tell them apart:
  // two arguments may be origin and direction or a ray and a distance, so the types have to
  // decide.
  Class<Physics>(env, "engine", "Physics")
      .Static<&CastFrom>("Raycast", {"origin", "direction"})
      .Static<&CastFromFar>("Raycast", {"origin", "direction", "maxDistance"})
      .Static<&CastFromMasked>("Raycast", {"origin", "direction", "maxDistance", "layerMask"})
      .Static<&CastRay>("Raycast", {"ray"})
      .Static<&CastRayFar>("Raycast", {"ray", "maxDistance"})
      .Static<&CastRayMasked>("Raycast", {"ray", "maxDistance", "layerMask"})
      .Static<&CastAllRay>("RaycastAll", {"ray"})
      .Static<&CastAllRayFar>("RaycastAll", {"ray", "maxDistance"})
      .Static<&CastAllRayMasked>("RaycastAll", {"ray", "maxDistance", "layerMask"})
      .Static<&CastAllFromMasked>("RaycastAll", {"origin", "direction", "maxDistance", "layerMask"})
      .StaticProperty<&Physics::gravity, &Physics::setGravity>("gravity")
      .Static<&IgnorePair>("IgnoreLayerCollision", {"layer1", "layer2"})
      .Static<&SetIgnorePair>("IgnoreLayerCollision", {"layer1", "layer2", "ignore"})
      .Static<&Physics::GetIgnoreLayerCollision>("GetIgnoreLayerCollision", {"layer1", "layer2"})
      .Constant("AllLayers", Physics::kAllLayers)
      .Constant("Infinity", kNoLimit);

  // LayerToName is bound directly, whereas the other functions pass through adapters that take
  // strings or a list in place of string_view and span.
  Class<LayerMaskStatics>(env, "engine", "LayerMask")
      .Static<&NameToLayer>("NameToLayer", {"layerName"})
      .Static<&PhysicsLayers::LayerToName>("LayerToName", {"layer"})
      .Static<&MaskOfList>("GetMask", {"layerNames"})
      .Static<&MaskOf1>("GetMask", {"name1"})
      .Static<&MaskOf2>("GetMask", {"name1", "name2"})
      .Static<&MaskOf3>("GetMask", {"name1", "name2", "name3"});
}

}  // namespace

void BindPhysics(LuaEnv& env) {
  // Ray and RayHit are bound here first; the component and query signatures bound next use them.
  BindValues(env);
  BindComponents(env);
  BindQueries(env);
}

}  // namespace engine
