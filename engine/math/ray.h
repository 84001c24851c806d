// A half-line in space (Ray) and in the plane (Ray2D), for camera picking and physics queries.
#pragma once

#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Ray2D {
  Vector2 origin;
  Vector2 direction;  // unit length
  Vector2 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace engine
