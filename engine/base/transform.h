// Transform: the placement of a scene object (local position, rotation and scale relative to its
// parent) and the object hierarchy (parent, children in sibling order, lookup by name or by a
// "a/b/c" path). Every scene object has exactly one, as its first component.
//
// World values are cached: a change marks the node and its subtree dirty (the walk stops at nodes
// that are dirty already, since their subtrees are too) and the next read recomputes only the
// dirty chain; a repeated read is O(1). UI rectangles derive from Transform
// (SceneObject::SetTransformType replaces a plain Transform by a derived one). Transforms take
// part in OnCreate/OnEnable/Start/OnDestroy but get no per-frame calls.
#pragma once

#include <cstdint>

#include <cstddef>
#include <string_view>

#include "engine/base/component.h"
#include "engine/common/enum_names.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

// The frame a Translate or Rotate is expressed in.
enum class Space { Self, World };

class Transform : public Component {
 public:
  Transform() = default;

  // ---- local placement ----
  Vector3 localPosition() const { return m_LocalPosition; }
  void setLocalPosition(Vector3 p);
  Quaternion localRotation() const { return m_LocalRotation; }
  void setLocalRotation(Quaternion r);
  // Euler angles in degrees (Z, then X, then Y), each in [0, 360).
  Vector3 localEulerAngles() const { return m_LocalRotation.EulerAngles(); }
  void setLocalEulerAngles(Vector3 degrees);
  Vector3 localScale() const { return m_LocalScale; }
  void setLocalScale(Vector3 s);
  void SetLocalPositionAndRotation(Vector3 p, Quaternion r);

  // ---- world placement ----
  Vector3 position() const;
  void setPosition(Vector3 p);
  Quaternion rotation() const;
  void setRotation(Quaternion r);
  Vector3 eulerAngles() const { return rotation().EulerAngles(); }
  void setEulerAngles(Vector3 degrees);
  void SetPositionAndRotation(Vector3 p, Quaternion r);
  // World scale as well as three numbers can tell it (exact unless a rotated child sits under
  // a non-uniformly scaled parent).
  Vector3 lossyScale() const;
  const Matrix4x4& localToWorldMatrix() const;
  const Matrix4x4& worldToLocalMatrix() const;

  // World directions of the local axes.
  Vector3 forward() const { return rotation() * Vector3::Forward(); }
  Vector3 right() const { return rotation() * Vector3::Right(); }
  Vector3 up() const { return rotation() * Vector3::Up(); }

  // ---- conversions ----
  Vector3 TransformPoint(Vector3 p) const;         // local point -> world point
  Vector3 InverseTransformPoint(Vector3 p) const;  // world point -> local point
  Vector3 TransformDirection(Vector3 d) const;     // rotation only (length kept)
  Vector3 InverseTransformDirection(Vector3 d) const;
  Vector3 TransformVector(Vector3 v) const;  // rotation and scale
  Vector3 InverseTransformVector(Vector3 v) const;

  // ---- movement ----
  void Translate(Vector3 delta, Space relativeTo = Space::Self);
  void Rotate(Vector3 eulerDegrees, Space relativeTo = Space::Self);
  void Rotate(Vector3 axis, float degrees, Space relativeTo = Space::Self);
  // Turns so that forward points at the target and up is as close to worldUp as possible.
  void LookAt(Vector3 worldTarget, Vector3 worldUp = Vector3::Up());
  void LookAt(const Transform& target, Vector3 worldUp = Vector3::Up());

  // ---- hierarchy ----
  // The parent's transform, or nullptr for a root object.
  Transform* parent() const;
  // Moves this object under `parent` (nullptr: to the root of its scene). With
  // worldPositionStays the world placement is kept and the local values change; otherwise the
  // local values are kept. Moving an object under itself or one of its descendants is refused
  // with an error line. Active state and scene membership follow the new parent.
  void SetParent(Transform* parent, bool worldPositionStays = true);
  Transform& root() const;
  std::size_t childCount() const;
  // The i-th child in sibling order; nullptr when out of range.
  Transform* GetChild(std::size_t index) const;
  // Position among its siblings (for a root: among the roots of its scene).
  std::size_t GetSiblingIndex() const;
  // Moves to position `index` among its siblings (clamped to the valid range).
  void SetSiblingIndex(std::size_t index);
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  void SetAsLastSibling();
  // A direct child named `name`, or with a "/" in it a path of child names below this one
  // ("a/b/c"); inactive children count. nullptr when nothing matches.
  Transform* Find(std::string_view nameOrPath) const;
  bool IsChildOf(const Transform& ancestor) const;  // true for itself too
  // Moves every child to the root of this object's scene, keeping their world placement.
  void DetachChildren();

  void Reflect(Reflector& r) override;

  // Changes every time the world placement is recomputed (the node or an ancestor moved, or
  // it was re-parented): code that derives state from it compares the number it kept with
  // worldUnchangedSince instead of recomputing. Reading the version brings the world up to date.
  std::uint64_t worldVersion() const {
    UpdateWorld();
    return m_WorldVersion;
  }
  bool worldUnchangedSince(std::uint64_t version) const {
    return !m_Dirty && m_WorldVersion == version;
  }

 private:
  friend class SceneObject;
  friend class World;

  // Marks this node and its subtree as needing a world recomputation.
  void MarkDirty();
  void UpdateWorld() const;
  // Recomputes the world state from an up-to-date parent (nullptr for a root).
  void UpdateFromParent(const Transform* p) const;

  Vector3 m_LocalPosition;
  Quaternion m_LocalRotation;
  Vector3 m_LocalScale = Vector3::One();

  // Cached state: the local matrix (rebuilt when the local values change) and the world one.
  mutable Matrix4x4 m_LocalMatrix = Matrix4x4::Identity();
  mutable Matrix4x4 m_LocalToWorld = Matrix4x4::Identity();
  mutable Matrix4x4 m_WorldToLocal = Matrix4x4::Identity();
  mutable Quaternion m_WorldRotation;
  mutable std::uint64_t m_WorldVersion = 0;
  mutable bool m_LocalDirty = true;
  mutable bool m_Dirty = true;
  mutable bool m_InverseDirty = true;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::Space, {engine::Space::Self, "Self"}, {engine::Space::World, "World"});
