/*
 * Keeps the local placement of a scene object and derives its world placement from it on demand.
 * Setters store local values and mark the node and its subtree dirty; world reads go through
 * UpdateWorld, which recomputes the dirty ancestors from the top down, then the node itself. World
 * setters convert into the parent's frame and end in the local setters. The parent and child links
 * live in the scene objects, so the hierarchy methods work on those and on the scenes' root lists.
 * One rule holds it together: everything below a dirty node is dirty too.
 */
#include "engine/base/transform.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/base/reflector.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/log/log.h"

namespace engine {

// ---- local placement ----

void Transform::setLocalPosition(Vector3 p) {
  // m_LocalDirty is set separately because MarkDirty returns early when an ancestor's move has
  // already dirtied this node, while the cached local matrix still holds the old values.
  m_LocalPosition = p;
  m_LocalDirty = true;
  MarkDirty();
}

void Transform::setLocalRotation(Quaternion r) {
  // A root uses this value unchanged as its world rotation, so it has to be unit length from here
  // on.
  m_LocalRotation = r.Normalized();
  m_LocalDirty = true;
  MarkDirty();
}

void Transform::setLocalEulerAngles(Vector3 degrees) {
  setLocalRotation(Quaternion::Euler(degrees));
}

void Transform::setLocalScale(Vector3 s) {
  m_LocalScale = s;
  m_LocalDirty = true;
  MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion r) {
  m_LocalPosition = p;
  m_LocalRotation = r.Normalized();
  m_LocalDirty = true;
  MarkDirty();
}

// ---- world placement ----

void Transform::MarkDirty() {
  if (m_Dirty) {
    return;  // its whole subtree is dirty already
  }
  // Main thread only, and nothing below calls out: one reused stack saves an allocation per move.
  static std::vector<Transform*> stack;
  stack.clear();
  stack.push_back(this);
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    t->m_Dirty = true;
    t->m_InverseDirty = true;
    for (const auto& child : t->sceneObject().m_Children) {
      Transform* ct = child->m_Transform;
      // A dirty child is skipped with its whole subtree, which is dirty already.
      if (!ct->m_Dirty) {
        stack.push_back(ct);
      }
    }
  }
}

namespace {

// Product of two affine matrices (bottom rows 0 0 0 1), the only kind transforms hold.
Matrix4x4 AffineProduct(const Matrix4x4& a, const Matrix4x4& b) {
  // Elements are stored by column, so m[12..14] is the translation. Only column 3 of b has a 1 in
  // its bottom row, so only there a's translation is added: with no rotation or scale, a at x = 1
  // and b at x = 2 give m[12] = 1 * 2 + 1 = 3.
  Matrix4x4 out;
  for (int c = 0; c < 4; ++c) {
    const float b0 = b.m[c * 4], b1 = b.m[c * 4 + 1], b2 = b.m[c * 4 + 2];
    for (int r = 0; r < 3; ++r) {
      out.m[c * 4 + r] =
          a.m[r] * b0 + a.m[4 + r] * b1 + a.m[8 + r] * b2 + (c == 3 ? a.m[12 + r] : 0.0f);
    }
  }
  out.m[15] = 1.0f;
  return out;
}

}  // namespace

void Transform::UpdateWorld() const {
  if (!m_Dirty) {
    return;
  }
  // A root, or a node under a clean parent, needs just one step.
  if (const Transform* p = parent(); p == nullptr || !p->m_Dirty) {
    UpdateFromParent(p);
    return;
  }
  // Dirty ancestors are updated top-down from a list, not by recursion, so that a hierarchy
  // of any depth cannot run out of stack.
  // Short chains (the usual case) need no allocation.
  constexpr std::size_t kInline = 32;
  const Transform* inlineChain[kInline];
  std::vector<const Transform*> longChain;
  std::size_t count = 0;
  // The walk can stop at the first clean ancestor, since a clean node has no dirty node above it.
  for (const Transform* t = this; t != nullptr && t->m_Dirty; t = t->parent()) {
    if (count < kInline) {
      inlineChain[count] = t;
    } else {
      // Runs once, for the 33rd node: the 32 inline entries are copied so that the vector holds
      // the whole chain.
      if (longChain.empty()) {
        longChain.assign(inlineChain, inlineChain + kInline);
      }
      longChain.push_back(t);
    }
    ++count;
  }
  const Transform* const* chain = count <= kInline ? inlineChain : longChain.data();
  // The last entry is the topmost dirty node, whose parent is clean or absent. Going backwards
  // gives each node an up-to-date parent.
  for (std::size_t i = count; i-- > 0;) {
    chain[i]->UpdateFromParent(chain[i]->parent());
  }
}

void Transform::UpdateFromParent(const Transform* p) const {
  // When just an ancestor moved, the local matrix is reused and only the product is redone.
  if (m_LocalDirty) {
    m_LocalMatrix = Matrix4x4::TRS(m_LocalPosition, m_LocalRotation, m_LocalScale);
    m_LocalDirty = false;
  }
  const Matrix4x4& local = m_LocalMatrix;
  if (p != nullptr) {
    m_LocalToWorld = AffineProduct(p->m_LocalToWorld, local);
    // Rotation is carried beside the matrix, because scale in the matrix would distort it.
    // Normalizing keeps rounding errors from growing down a deep chain.
    m_WorldRotation = (p->m_WorldRotation * m_LocalRotation).Normalized();
  } else {
    m_LocalToWorld = local;
    m_WorldRotation = m_LocalRotation;
  }
  m_Dirty = false;
  // The inverse is only marked stale here; worldToLocalMatrix computes it when somebody asks.
  m_InverseDirty = true;
  ++m_WorldVersion;
}

Vector3 Transform::position() const {
  UpdateWorld();
  return m_LocalToWorld.GetPosition();
}

void Transform::setPosition(Vector3 p) {
  const Transform* par = parent();
  // The parent's scale counts too: under an unrotated parent at x = 10 with scale 2, world x = 14
  // becomes local x = 2.
  setLocalPosition(par != nullptr ? par->worldToLocalMatrix().MultiplyPoint3x4(p) : p);
}

Quaternion Transform::rotation() const {
  UpdateWorld();
  return m_WorldRotation;
}

void Transform::setRotation(Quaternion r) {
  const Transform* par = parent();
  // World rotation is parent * local, so the local one is the inverse of the parent's times r.
  setLocalRotation(par != nullptr ? par->rotation().Inverse() * r : r);
}

void Transform::setEulerAngles(Vector3 degrees) {
  setRotation(Quaternion::Euler(degrees));
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion r) {
  // Both conversions depend on the parent alone, so neither call disturbs the other, and the
  // second finds the node dirty already and skips the subtree walk.
  setPosition(p);
  setRotation(r);
}

Vector3 Transform::lossyScale() const {
  UpdateWorld();
  // Undo the world rotation on each scaled axis and read the scale along that axis.
  const Quaternion inv = m_WorldRotation.Inverse();
  const Vector3 x = inv * m_LocalToWorld.MultiplyVector(Vector3::Right());
  const Vector3 y = inv * m_LocalToWorld.MultiplyVector(Vector3::Up());
  const Vector3 z = inv * m_LocalToWorld.MultiplyVector(Vector3::Forward());
  // Off-axis parts are dropped. A child turned 45 degrees about Z under a parent scaled (2, 1, 1)
  // reads (1.5, 1.5, 1).
  return {x.x, y.y, z.z};
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  UpdateWorld();
  return m_LocalToWorld;
}

const Matrix4x4& Transform::worldToLocalMatrix() const {
  // Must come before the test below, because a recomputation sets m_InverseDirty.
  UpdateWorld();
  if (m_InverseDirty) {
    m_WorldToLocal = m_LocalToWorld.Inverse();
    m_InverseDirty = false;
  }
  return m_WorldToLocal;
}

// ---- conversions ----

Vector3 Transform::TransformPoint(Vector3 p) const {
  return localToWorldMatrix().MultiplyPoint3x4(p);
}
Vector3 Transform::InverseTransformPoint(Vector3 p) const {
  return worldToLocalMatrix().MultiplyPoint3x4(p);
}
Vector3 Transform::TransformDirection(Vector3 d) const {
  return rotation() * d;
}
Vector3 Transform::InverseTransformDirection(Vector3 d) const {
  return rotation().Inverse() * d;
}
Vector3 Transform::TransformVector(Vector3 v) const {
  return localToWorldMatrix().MultiplyVector(v);
}
Vector3 Transform::InverseTransformVector(Vector3 v) const {
  return worldToLocalMatrix().MultiplyVector(v);
}

// ---- movement ----

void Transform::Translate(Vector3 delta, Space relativeTo) {
  // A Self delta is turned but not scaled, so its length is in world units whatever the object's
  // scale.
  setPosition(position() + (relativeTo == Space::Self ? TransformDirection(delta) : delta));
}

void Transform::Rotate(Vector3 eulerDegrees, Space relativeTo) {
  const Quaternion q = Quaternion::Euler(eulerDegrees);
  if (relativeTo == Space::Self) {
    // Multiplying on the right turns about the object's own axes; the World branch multiplies on
    // the left to turn about the world's.
    setLocalRotation(m_LocalRotation * q);
  } else {
    setRotation(q * rotation());
  }
}

void Transform::Rotate(Vector3 axis, float degrees, Space relativeTo) {
  const Quaternion q = Quaternion::AngleAxis(degrees, axis);
  if (relativeTo == Space::Self) {
    setLocalRotation(m_LocalRotation * q);
  } else {
    setRotation(q * rotation());
  }
}

void Transform::LookAt(Vector3 worldTarget, Vector3 worldUp) {
  const Vector3 forward = worldTarget - position();
  // The limit is on the squared length, so it means a distance of 1e-6.
  if (forward.SqrMagnitude() < 1e-12f) {
    return;  // already there: no direction to face
  }
  setRotation(Quaternion::LookRotation(forward, worldUp));
}

void Transform::LookAt(const Transform& target, Vector3 worldUp) {
  LookAt(target.position(), worldUp);
}

// ---- hierarchy ----

Transform* Transform::parent() const {
  SceneObject* p = sceneObject().m_Parent;
  return p != nullptr ? p->m_Transform : nullptr;
}

Transform& Transform::root() const {
  const Transform* t = this;
  while (Transform* p = t->parent()) {
    t = p;
  }
  return const_cast<Transform&>(*t);
}

std::size_t Transform::childCount() const {
  return sceneObject().m_Children.size();
}

Transform* Transform::GetChild(std::size_t index) const {
  const auto& children = sceneObject().m_Children;
  return index < children.size() ? children[index]->m_Transform : nullptr;
}

bool Transform::IsChildOf(const Transform& ancestor) const {
  for (const Transform* t = this; t != nullptr; t = t->parent()) {
    if (t == &ancestor) {
      return true;
    }
  }
  return false;
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
  SceneObject& self = sceneObject();
  SceneObject* target = newParent != nullptr ? &newParent->sceneObject() : nullptr;
  if (target == self.m_Parent) {
    return;
  }
  // Checked before anything is changed, so a refused move leaves the hierarchy as it was.
  // IsChildOf is true for the node itself, which covers parenting to oneself.
  if (newParent != nullptr && newParent->IsChildOf(*this)) {
    log::Error(fmt::format("cannot make '{}' a child of '{}': it would be its own ancestor",
                           self.name(), target->name()));
    return;
  }
  ++World::State().hierarchyGeneration;
  // Read before relinking, while the old parent still applies. These reads also leave this node
  // clean, so the MarkDirty below really walks the subtree.
  const Vector3 worldPos = position();
  const Quaternion worldRot = rotation();
  const Vector3 worldScale = lossyScale();

  Scene& oldScene = self.scene();
  auto& from = self.m_Parent != nullptr ? self.m_Parent->m_Children : oldScene.m_Roots;
  auto it = std::find_if(from.begin(), from.end(), [&](const auto& p) { return p.get() == &self; });
  // Ownership is taken out first; erasing a slot that still held the pointer would delete the
  // object.
  std::unique_ptr<SceneObject> owned = std::move(*it);
  from.erase(it);

  // A root stays in the scene it was in; a child joins its parent's scene.
  Scene& newScene = target != nullptr ? target->scene() : oldScene;
  if (target != nullptr) {
    target->m_Children.push_back(std::move(owned));
  } else {
    newScene.m_Roots.push_back(std::move(owned));
  }
  self.m_Parent = target;
  const bool sceneChanged = &newScene != &oldScene;
  if (sceneChanged) {
    self.SetSceneRecursive(newScene);
  }

  if (worldPositionStays) {
    if (newParent != nullptr) {
      m_LocalPosition = newParent->worldToLocalMatrix().MultiplyPoint3x4(worldPos);
      m_LocalRotation = (newParent->rotation().Inverse() * worldRot).Normalized();
      const Vector3 ps = newParent->lossyScale();
      // An axis where the parent's scale is zero keeps its local value to avoid a division by
      // zero; otherwise world scale 6 under a parent of 2 gives 3.
      m_LocalScale = {ps.x != 0.0f ? worldScale.x / ps.x : m_LocalScale.x,
                      ps.y != 0.0f ? worldScale.y / ps.y : m_LocalScale.y,
                      ps.z != 0.0f ? worldScale.z / ps.z : m_LocalScale.z};
    } else {
      m_LocalPosition = worldPos;
      m_LocalRotation = worldRot;
      m_LocalScale = worldScale;
    }
  }
  m_LocalDirty = true;
  // Needed even when the local values stay, since the parent they are relative to has changed.
  MarkDirty();

  if (target != nullptr && target->isDestroyed() && !self.isDestroyed()) {
    self.ScheduleDestroy();  // it now goes with its parent
  }
  // Comes last because it can run OnEnable and OnDisable handlers, which should see the final
  // links and placement.
  self.RefreshActivation(sceneChanged && oldScene.isLive() != newScene.isLive());
}

std::size_t Transform::GetSiblingIndex() const {
  SceneObject& self = sceneObject();
  const auto& list = self.m_Parent != nullptr ? self.m_Parent->m_Children : self.scene().m_Roots;
  for (std::size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == &self) {
      return i;
    }
  }
  return 0;
}

void Transform::SetSiblingIndex(std::size_t index) {
  SceneObject& self = sceneObject();
  auto& list = self.m_Parent != nullptr ? self.m_Parent->m_Children : self.scene().m_Roots;
  const std::size_t from = GetSiblingIndex();
  // The list contains at least this object, so size() - 1 cannot wrap.
  const std::size_t to = std::min(index, list.size() - 1);
  if (from < to) {
    // Neighbours shift by one and keep their order: in A B C D, moving 0 to 2 gives B C A D, and
    // in the other branch moving 3 to 1 gives A D B C.
    std::rotate(list.begin() + static_cast<std::ptrdiff_t>(from),
                list.begin() + static_cast<std::ptrdiff_t>(from) + 1,
                list.begin() + static_cast<std::ptrdiff_t>(to) + 1);
  } else if (to < from) {
    std::rotate(list.begin() + static_cast<std::ptrdiff_t>(to),
                list.begin() + static_cast<std::ptrdiff_t>(from),
                list.begin() + static_cast<std::ptrdiff_t>(from) + 1);
  }
}

void Transform::SetAsLastSibling() {
  // The cast yields the largest index, which SetSiblingIndex clamps to the last position.
  SetSiblingIndex(static_cast<std::size_t>(-1));
}

Transform* Transform::Find(std::string_view nameOrPath) const {
  const Transform* current = this;
  std::string_view rest = nameOrPath;
  while (current != nullptr) {
    const std::size_t slash = rest.find('/');
    const std::string_view part = rest.substr(0, slash);
    // Empty parts are skipped, so "/a//b" finds the same as "a/b".
    if (!part.empty()) {
      const Transform* next = nullptr;
      for (const auto& child : current->sceneObject().m_Children) {
        if (!child->isDestroyed() && child->name() == part) {
          // The first match is final: if two children are named "a" and only the second has a "b",
          // "a/b" finds nothing.
          next = child->m_Transform;
          break;
        }
      }
      current = next;
    }
    if (slash == std::string_view::npos) {
      break;
    }
    rest.remove_prefix(slash + 1);
  }
  // Still being at the start means that the path had no names in it, which counts as no match.
  return current == this ? nullptr : const_cast<Transform*>(current);
}

void Transform::DetachChildren() {
  // Handles are collected first because SetParent removes entries from the child list, and the
  // handlers it runs may destroy a child that is still waiting its turn.
  std::vector<Handle> children;
  for (const auto& child : sceneObject().m_Children) {
    children.push_back(child->m_Transform->handle());
  }
  for (Handle h : children) {
    if (auto* t = static_cast<Transform*>(ResolveHandle(h))) {
      t->SetParent(nullptr, true);
    }
  }
}

void Transform::Reflect(Reflector& r) {
  // Writes go through the setters so that rotations are normalized and cached matrices are marked
  // stale.
  r.Property(
      "localPosition", [this] { return m_LocalPosition; },
      [this](Vector3 v) { setLocalPosition(v); });
  r.Property(
      "localRotation", [this] { return m_LocalRotation; },
      [this](Quaternion q) { setLocalRotation(q); });
  r.Property(
      "localScale", [this] { return m_LocalScale; }, [this](Vector3 v) { setLocalScale(v); });
}

}  // namespace engine
