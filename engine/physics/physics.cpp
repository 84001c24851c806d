/*
 * Answers ray casts by testing the ray against each collider in PhysicsWorld, and passes gravity
 * and layer settings on to PhysicsWorld and PhysicsLayers. Both casts share one filtering loop
 * that hands hits to a callback in list order; Raycast keeps the nearest, RaycastAll collects and
 * sorts.
 */
#include "engine/physics/physics.h"

#include <algorithm>
#include <cmath>

#include "engine/base/scene_object.h"
#include "engine/physics/layers.h"
#include "engine/physics/physics_world.h"

namespace engine {
namespace {

// Visits every hit of the ray in the world; returns false for a ray that can hit nothing.
template <class Fn>
bool ForEachHit(const Ray& given, float maxDistance, std::int32_t layerMask, bool hitTriggers,
                Fn&& onHit) {
  const Vector3 direction = given.direction.Normalized();
  // NaN needs its own test: every comparison with it is false, so it would pass as a limit that
  // culls nothing.
  if (direction.SqrMagnitude() == 0.0f || std::isnan(maxDistance) || maxDistance < 0.0f) {
    return false;
  }
  const Ray ray{given.origin, direction};
  const auto mask = static_cast<std::uint32_t>(layerMask);
  for (Collider* c : PhysicsWorld::colliders()) {
    // Bit n of the mask admits layer n: mask 8 shifted right by 3 leaves 1, so layer 3 passes. A
    // mask of -1 has all 32 bits set.
    if (c->isDestroyed() || (c->isTrigger() && !hitTriggers) ||
        (mask >> c->sceneObject().layer() & 1u) == 0) {
      continue;
    }
    const WorldShape shape = c->worldShape();
    if (!shape.finite()) {
      continue;
    }
    // The bounding box rejects far or missed colliders before the exact shape test.
    const std::optional<float> entry = shape.bounds().IntersectRay(ray);
    if (!entry || *entry > maxDistance) {
      continue;
    }
    if (std::optional<RayHit> hit = c->Raycast(ray, maxDistance)) {
      onHit(std::move(*hit));
    }
  }
  return true;
}

}  // namespace

std::optional<RayHit> Physics::Raycast(const Ray& ray, float maxDistance, std::int32_t layerMask,
                                       bool hitTriggers) {
  std::optional<RayHit> best;
  ForEachHit(ray, maxDistance, layerMask, hitTriggers, [&](RayHit hit) {
    // Strictly less, so on equal distances the hit found first stays.
    if (!best || hit.distance < best->distance) {
      best = std::move(hit);
    }
  });
  return best;
}

std::vector<RayHit> Physics::RaycastAll(const Ray& ray, float maxDistance, std::int32_t layerMask,
                                        bool hitTriggers) {
  std::vector<RayHit> hits;
  ForEachHit(ray, maxDistance, layerMask, hitTriggers,
             [&](RayHit hit) { hits.push_back(std::move(hit)); });
  // Stable, so hits at equal distance keep the order of the world's list.
  std::stable_sort(hits.begin(), hits.end(),
                   [](const RayHit& a, const RayHit& b) { return a.distance < b.distance; });
  return hits;
}

Vector3 Physics::gravity() {
  return PhysicsWorld::gravity();
}

// A gravity that is not finite is ignored and the old value stays.
void Physics::setGravity(Vector3 gravity) {
  PhysicsWorld::setGravity(gravity);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
  PhysicsLayers::IgnoreCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
  return PhysicsLayers::IgnoresCollision(layer1, layer2);
}

}  // namespace engine
