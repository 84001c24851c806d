/*
 * Keeps layer names and a 32 by 32 collision table, one 32-bit row per layer, in state fetched
 * through State() on each call. Name lookups turn names into indices and bit masks, while the
 * collision functions read and write the rows. The table is kept symmetric, so a test needs just
 * one row.
 */
#include "engine/physics/layers.h"

#include <array>

#include "engine/context/context.h"

namespace engine {
namespace {

struct LayerState {
  std::vector<std::string> names;
  std::array<std::uint32_t, PhysicsLayers::kCount> masks;
  // All bits set means every pair collides at first. Bit b of masks[a] stands for the pair (a, b).
  LayerState() { masks.fill(~0u); }
};

LayerState& State() {
  return HotState<LayerState>::Get();
}

bool Valid(int layer) {
  return layer >= 0 && layer < PhysicsLayers::kCount;
}

}  // namespace

void PhysicsLayers::SetNames(std::vector<std::string> names) {
  if (names.size() > kCount) {
    names.resize(kCount);
  }
  State().names = std::move(names);
}

const std::vector<std::string>& PhysicsLayers::names() {
  return State().names;
}

int PhysicsLayers::NameToLayer(std::string_view name) {
  // Unnamed layers are stored as empty strings, so an empty name would otherwise match the first
  // of them.
  if (name.empty()) {
    return -1;
  }
  const auto& names = State().names;
  // With duplicate names the lowest index wins.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

std::string PhysicsLayers::LayerToName(int layer) {
  const auto& names = State().names;
  // The list may be shorter than 32, so a valid layer can still lie past its end.
  return Valid(layer) && static_cast<std::size_t>(layer) < names.size()
             ? names[static_cast<std::size_t>(layer)]
             : std::string();
}

std::int32_t PhysicsLayers::GetMask(std::span<const std::string> names) {
  std::uint32_t mask = 0;
  for (const std::string& name : names) {
    if (const int layer = NameToLayer(name); layer >= 0) {
      // Names for layers 0 and 2 give 5. The shift is unsigned so that layer 31 can use the top
      // bit, which makes the returned signed value negative.
      mask |= 1u << layer;
    }
  }
  return static_cast<std::int32_t>(mask);
}

bool PhysicsLayers::Collide(int a, int b) {
  return Valid(a) && Valid(b) && (State().masks[static_cast<std::size_t>(a)] >> b & 1u) != 0;
}

void PhysicsLayers::IgnoreCollision(int a, int b, bool ignore) {
  if (!Valid(a) || !Valid(b)) {
    return;
  }
  auto& masks = State().masks;
  const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
  // Both rows change together, because Collide(a, b) looks at row a alone. When a equals b, the
  // same bit is written twice with the same result.
  if (ignore) {
    masks[ua] &= ~(1u << b);
    masks[ub] &= ~(1u << a);
  } else {
    masks[ua] |= 1u << b;
    masks[ub] |= 1u << a;
  }
}

std::uint32_t PhysicsLayers::CollisionMask(int layer) {
  return Valid(layer) ? State().masks[static_cast<std::size_t>(layer)] : 0u;
}

void PhysicsLayers::ResetMatrix() {
  State().masks.fill(~0u);
}

}  // namespace engine
