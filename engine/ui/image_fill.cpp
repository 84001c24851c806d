// The geometry of filled images: a strip for the linear fills, a fan around the pie's centre
// for the radial ones.
#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/ui/image.h"

namespace engine {
namespace {

// Turns a point of the full rectangle into a vertex. The point's share of the width and height
// picks its texture coordinates between (uv.x, uv.y) and (uv.z, uv.w), so a partly filled image is
// cropped, not squeezed. A zero width or height gives share 0 instead of a division by zero.
struct Mapper {
  Rect rect;
  Vector4 uv;
  Color color;
  UIVertex At(Vector2 p) const {
    const float tx = rect.width != 0 ? (p.x - rect.xMin()) / rect.width : 0.0f;
    const float ty = rect.height != 0 ? (p.y - rect.yMin()) / rect.height : 0.0f;
    return {Vector3(p, 0.0f), color, {uv.x + (uv.z - uv.x) * tx, uv.y + (uv.w - uv.y) * ty}};
  }
};

// Where a ray from `c` (inside or on the edge of `r`) at `degrees` leaves the rectangle.
Vector2 BoundaryPoint(const Rect& r, Vector2 c, float degrees) {
  const float a = degrees * mathf::Deg2Rad;
  const Vector2 d(std::cos(a), std::sin(a));
  float s = mathf::Infinity;
  auto consider = [&](float distance) {
    // The smallest positive distance is the first edge the ray meets. Without the 1e-6 floor, a
    // ray starting on an edge could stop there with length 0.
    if (distance > 1e-6f && distance < s) {
      s = distance;
    }
  };
  if (d.x > 1e-7f) {
    consider((r.xMax() - c.x) / d.x);
  }
  if (d.x < -1e-7f) {
    consider((r.xMin() - c.x) / d.x);
  }
  if (d.y > 1e-7f) {
    consider((r.yMax() - c.y) / d.y);
  }
  if (d.y < -1e-7f) {
    consider((r.yMin() - c.y) / d.y);
  }
  if (s == mathf::Infinity) {
    return c;
  }
  Vector2 p = c + d * s;
  p.x = std::clamp(p.x, r.xMin(), r.xMax());
  p.y = std::clamp(p.y, r.yMin(), r.yMax());
  return p;
}

void Radial(VertexHelper& vh, const Mapper& m, Vector2 centre, float start, float sweep,
            bool clockwise) {
  const float dir = clockwise ? -1.0f : 1.0f;
  const Rect& r = m.rect;
  const Vector2 corners[4] = {
      {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
  // The corners the sweep passes, by how far into the sweep they lie.
  std::vector<std::pair<float, Vector2>> passed;
  for (const Vector2& corner : corners) {
    const Vector2 d = corner - centre;
    if (d.SqrMagnitude() < 1e-10f) {
      continue;
    }
    const float angle = std::atan2(d.y, d.x) * mathf::Rad2Deg;
    // Degrees from the start to the corner, measured in the direction of the sweep and wrapped
    // into 0 to 360. Clockwise from 90, a corner at 45 gives -1 * (45 - 90) = 45. Corners at
    // either end of the sweep are left out below, since BoundaryPoint already supplies those
    // vertices.
    const float into = mathf::Repeat(dir * (angle - start), 360.0f);
    if (into > 1e-3f && into < sweep - 1e-3f) {
      passed.emplace_back(into, corner);
    }
  }
  std::sort(passed.begin(), passed.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });

  const int first = vh.vertexCount();
  vh.AddVert(m.At(centre));
  vh.AddVert(m.At(BoundaryPoint(r, centre, start)));
  for (const auto& p : passed) {
    vh.AddVert(m.At(p.second));
  }
  vh.AddVert(m.At(BoundaryPoint(r, centre, start + dir * sweep)));
  // Indices count from `first` because the helper may already hold vertices. A full 360 sweep has
  // the centre, two ends and four corners: 7 vertices, 5 triangles.
  for (int i = first + 1; i + 1 < vh.vertexCount(); ++i) {
    vh.AddTriangle(first, i, i + 1);
  }
}

}  // namespace

void BuildFilledMesh(VertexHelper& vh, const Rect& rect, Vector4 uv, Color color, FillMethod method,
                     int origin, float amount, bool clockwise) {
  amount = mathf::Clamp01(amount);
  if (amount <= 0.0f || rect.width == 0.0f || rect.height == 0.0f) {
    return;
  }
  const Mapper m{rect, uv, color};
  const Rect& r = rect;
  switch (method) {
    case FillMethod::Horizontal:
    case FillMethod::Vertical: {
      Rect part = r;
      if (method == FillMethod::Horizontal) {
        part.width = r.width * amount;
        // Origin 1 keeps the far edge fixed. With width 200 and amount 0.25 the strip is 50 wide
        // and starts at xMax - 50.
        if (origin == 1) {
          part.x = r.xMax() - part.width;
        }
      } else {
        part.height = r.height * amount;
        if (origin == 1) {
          part.y = r.yMax() - part.height;
        }
      }
      vh.AddQuad({m.At({part.xMin(), part.yMin()}), m.At({part.xMin(), part.yMax()}),
                  m.At({part.xMax(), part.yMax()}), m.At({part.xMax(), part.yMin()})});
      return;
    }
    case FillMethod::Radial90: {
      const Vector2 corners[4] = {
          {r.xMin(), r.yMin()}, {r.xMin(), r.yMax()}, {r.xMax(), r.yMax()}, {r.xMax(), r.yMin()}};
      // Each step of `origin` moves to the next corner and turns the start by 90 degrees.
      // Clockwise from (xMin, yMin) runs from 90 down to 0; the other direction starts at 0 and
      // ends at 90.
      const float cw = 90.0f - 90.0f * static_cast<float>(origin);
      Radial(vh, m, corners[origin & 3], clockwise ? cw : cw - 90.0f, 90.0f * amount, clockwise);
      return;
    }
    case FillMethod::Radial180: {
      const Vector2 c = r.center();
      const Vector2 mids[4] = {{c.x, r.yMin()}, {r.xMin(), c.y}, {c.x, r.yMax()}, {r.xMax(), c.y}};
      const float cw = 180.0f - 90.0f * static_cast<float>(origin);
      Radial(vh, m, mids[origin & 3], clockwise ? cw : cw - 180.0f, 180.0f * amount, clockwise);
      return;
    }
    case FillMethod::Radial360:
      // The start angle is the same for both directions: origin 0 points from the centre to yMin,
      // 1 to xMax, 2 to yMax and 3 to xMin.
      Radial(vh, m, r.center(), -90.0f + 90.0f * static_cast<float>(origin), 360.0f * amount,
             clockwise);
      return;
  }
}

}  // namespace engine
