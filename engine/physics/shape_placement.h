// Placing a collider's shape in world space: the shape as the collider holds it (LocalShape)
// and the frame its transform gives (PlacedFrame). Inline, since the physics step places every
// moved collider's shape at each step.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"
#include "engine/physics/shapes.h"

namespace engine {

// A collider's shape in its object's local space, before the transform places it: what the
// physics world keeps per collider so that placing it again needs the transform alone.
struct LocalShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vector3 center;
  Vector3 size = Vector3::One();  // box: its size along the local axes
  float radius = 0.5f;            // sphere and capsule
  float height = 2.0f;            // capsule: end to end, caps included
  int direction = 1;              // capsule: the local axis it runs along

  static LocalShape Box(Vector3 center, Vector3 size) {
    return {ShapeKind::Box, center, size, 0.5f, 2.0f, 1};
  }
  static LocalShape Sphere(Vector3 center, float radius) {
    return {ShapeKind::Sphere, center, Vector3::One(), radius, 2.0f, 1};
  }
  static LocalShape Capsule(Vector3 center, float radius, float height, int direction) {
    return {ShapeKind::Capsule, center, Vector3::One(), radius, height, direction};
  }
};

namespace detail {

// World centre, unit axes and their scale lengths of a local frame (shared by the shapes).
struct PlacedFrame {
  Vector3 center;
  Vector3 axes[3];
  float scale[3];
};

// The frame of a root object, straight from its local values (they are its world values).
inline PlacedFrame PlaceRootFrame(Vector3 position, Quaternion rotation, Vector3 scale,
                                  Vector3 localCenter) {
  // The rotation is kept unit length; the sign of a scale does not matter to a symmetric shape.
  PlacedFrame f;
  f.center = position + rotation * Vector3::Scale(scale, localCenter);
  f.axes[0] = rotation * Vector3::Right();
  f.axes[1] = rotation * Vector3::Up();
  f.axes[2] = rotation * Vector3::Forward();
  f.scale[0] = std::fabs(scale.x);
  f.scale[1] = std::fabs(scale.y);
  f.scale[2] = std::fabs(scale.z);
  return f;
}

// The local shape placed in the frame.
inline WorldShape PlaceShape(const LocalShape& shape, const PlacedFrame& f) {
  switch (shape.kind) {
    case ShapeKind::Box: {
      const Vector3 half{shape.size.x * 0.5f * f.scale[0], shape.size.y * 0.5f * f.scale[1],
                         shape.size.z * 0.5f * f.scale[2]};
      return WorldShape::Box(f.center, f.axes, half);
    }
    case ShapeKind::Sphere:
      return WorldShape::Sphere(f.center,
                                shape.radius * std::max({f.scale[0], f.scale[1], f.scale[2]}));
    case ShapeKind::Capsule: {
      const int d = std::clamp(shape.direction, 0, 2);
      const float across = std::max(f.scale[(d + 1) % 3], f.scale[(d + 2) % 3]);
      const float r = shape.radius * across;
      const float halfSegment = std::max(0.0f, shape.height * f.scale[d] * 0.5f - r);
      return WorldShape::Capsule(f.center - f.axes[d] * halfSegment,
                                 f.center + f.axes[d] * halfSegment, r);
    }
  }
  return WorldShape::Sphere(f.center, 0.0f);
}

}  // namespace detail

}  // namespace engine
