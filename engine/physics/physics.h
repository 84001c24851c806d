// Physics: the queries scripts and game code ask of the colliders in the world (ray casts),
// and the world settings (gravity, which layers collide).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "engine/math/ray.h"
#include "engine/math/vector3.h"
#include "engine/physics/collider.h"

namespace engine {

class Physics {
 public:
  static constexpr std::int32_t kAllLayers = -1;

  // The nearest hit of the ray (its direction need not be unit length; a zero direction hits
  // nothing) within maxDistance, against colliders whose layer is in layerMask; triggers are
  // hit only when hitTriggers is true.
  static std::optional<RayHit> Raycast(const Ray& ray,
                                       float maxDistance = std::numeric_limits<float>::infinity(),
                                       std::int32_t layerMask = kAllLayers,
                                       bool hitTriggers = true);
  // Every hit, nearest first.
  static std::vector<RayHit> RaycastAll(const Ray& ray,
                                        float maxDistance = std::numeric_limits<float>::infinity(),
                                        std::int32_t layerMask = kAllLayers,
                                        bool hitTriggers = true);

  static Vector3 gravity();
  static void setGravity(Vector3 gravity);
  static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
  static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

}  // namespace engine
