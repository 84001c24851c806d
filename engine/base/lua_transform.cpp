// engine.Transform and engine.Space. Child and sibling indices are 0-based, as on the C++ side.
// Rotate takes Euler angles; RotateAxis takes an axis and an angle (in Lua an enumeration is a
// plain number, so one name for both forms could not tell Rotate(v, Space.World) from a turn
// by one degree).
#include <optional>

#include "engine/base/lua_base.h"
#include "engine/base/lua_ref.h"
#include "engine/base/transform.h"
#include "engine/lua/binding.h"

namespace engine {

namespace {

// The one place that sets the default space, so t:Translate(v) and t:Translate(v, Space.Self) do
// the same.
Space SpaceOr(std::optional<Space> space) {
  return space.value_or(Space::Self);
}

// The optional is needed because a C++ default argument is not part of a function's type and would
// be lost when its address is bound. SetParent(p) passes true, SetParent(p, false) passes false.
void SetParentOf(Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
  t.SetParent(parent, worldPositionStays.value_or(true));
}
// transform.parent = p keeps the world placement, as SetParent(p) does.
void SetParentKeepingWorld(Transform& t, Transform* parent) {
  // A property setter receives the object and one value, so the three-parameter SetParentOf can't
  // serve for the `parent` property.
  t.SetParent(parent, true);
}

// Here and in the rotations below, the wrapper lets scripts leave out the space and fills it in
// through SpaceOr.
void TranslateBy(Transform& t, Vector3 delta, std::optional<Space> space) {
  t.Translate(delta, SpaceOr(space));
}
void RotateEuler(Transform& t, Vector3 eulerDegrees, std::optional<Space> space) {
  t.Rotate(eulerDegrees, SpaceOr(space));
}
// Calls the axis and angle overload of Transform::Rotate, while RotateEuler calls the one that
// takes only a vector. The separate names keep both overloads within reach of scripts.
void RotateAxis(Transform& t, Vector3 axis, float degrees, std::optional<Space> space) {
  t.Rotate(axis, degrees, SpaceOr(space));
}

// Shares the script name LookAt with the transform form below. That works here because a Vector3
// and a Transform are different kinds of Lua value, unlike a Space and a number of degrees.
// Without worldUp, both forms use Vector3::Up().
void LookAtPoint(Transform& t, Vector3 target, std::optional<Vector3> worldUp) {
  t.LookAt(target, worldUp.value_or(Vector3::Up()));
}
// The target is a reference, so this form needs an existing transform and has no meaning for nil.
void LookAtTransform(Transform& t, const Transform& target, std::optional<Vector3> worldUp) {
  t.LookAt(target, worldUp.value_or(Vector3::Up()));
}

}  // namespace

// Call it after Component has been registered in the same environment, as BindBase does.
void BindTransform(LuaEnv& env) {
  // Makes the Space table from the enum's declared names, the values scripts pass as relativeTo.
  BindEnumNames<Space>(env, "engine", "Space");

  // In each property the getter comes first and the setter second. lossyScale, forward, right, up,
  // root and childCount have no setter bound. Members with optional arguments go through the
  // wrappers above, the rest are bound directly.
  ObjectClass<Transform, Component>(env, "Transform")
      // placement
      .Property<&Transform::position, &Transform::setPosition>("position")
      .Property<&Transform::localPosition, &Transform::setLocalPosition>("localPosition")
      .Property<&Transform::rotation, &Transform::setRotation>("rotation")
      .Property<&Transform::localRotation, &Transform::setLocalRotation>("localRotation")
      .Property<&Transform::eulerAngles, &Transform::setEulerAngles>("eulerAngles")
      .Property<&Transform::localEulerAngles, &Transform::setLocalEulerAngles>("localEulerAngles")
      .Property<&Transform::localScale, &Transform::setLocalScale>("localScale")
      .Property<&Transform::lossyScale>("lossyScale")
      .Property<&Transform::forward>("forward")
      .Property<&Transform::right>("right")
      .Property<&Transform::up>("up")
      .Method<&Transform::SetPositionAndRotation>("SetPositionAndRotation",
                                                  {"position", "rotation"})
      .Method<&Transform::SetLocalPositionAndRotation>("SetLocalPositionAndRotation",
                                                       {"localPosition", "localRotation"})
      // conversions
      .Method<&Transform::TransformPoint>("TransformPoint", {"point"})
      .Method<&Transform::InverseTransformPoint>("InverseTransformPoint", {"point"})
      .Method<&Transform::TransformDirection>("TransformDirection", {"direction"})
      .Method<&Transform::InverseTransformDirection>("InverseTransformDirection", {"direction"})
      .Method<&Transform::TransformVector>("TransformVector", {"vector"})
      .Method<&Transform::InverseTransformVector>("InverseTransformVector", {"vector"})
      // movement
      .Method<&TranslateBy>("Translate", {"delta", "relativeTo"})
      .Method<&RotateEuler>("Rotate", {"eulerDegrees", "relativeTo"})
      .Method<&RotateAxis>("RotateAxis", {"axis", "degrees", "relativeTo"})
      .Method<&LookAtPoint>("LookAt", {"target", "worldUp"})
      .Method<&LookAtTransform>("LookAt", {"target", "worldUp"})
      // hierarchy
      .Property<&Transform::parent, &SetParentKeepingWorld>("parent")
      .Method<&SetParentOf>("SetParent", {"parent", "worldPositionStays"})
      .Property<&Transform::root>("root")
      .Property<&Transform::childCount>("childCount")
      .Method<&Transform::GetChild>("GetChild", {"index"})
      .Method<&Transform::Find>("Find", {"nameOrPath"})
      .Method<&Transform::IsChildOf>("IsChildOf", {"ancestor"})
      .Method<&Transform::DetachChildren>("DetachChildren")
      .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
      .Method<&Transform::SetSiblingIndex>("SetSiblingIndex", {"index"})
      .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
      .Method<&Transform::SetAsLastSibling>("SetAsLastSibling");
}

}  // namespace engine
