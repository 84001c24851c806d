// VertexHelper: the mesh a UI graphic builds — vertices (position in the rectangle's local
// space, colour, texture coordinate) and triangles as index triples. A graphic fills it in
// OnPopulateMesh; the drawing layer reads it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <span>
#include <utility>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

struct UIVertex {
  Vector3 position;
  Color color = Color::White();
  Vector2 uv;
};

// std::allocator, except that a vertex made without a value is left as the memory holds it:
// the vertex list can then grow by thousands of slots that the caller writes in full anyway
// (AddQuadsUnfilled) without a pass that first fills them with defaults. Every other way a
// vertex is made (copied, moved, from values) is std::allocator's.
template <class T>
class UnfilledVertexAllocator : public std::allocator<T> {
 public:
  template <class U>
  struct rebind {
    using other = UnfilledVertexAllocator<U>;
  };
  UnfilledVertexAllocator() = default;
  template <class U>
  UnfilledVertexAllocator(const UnfilledVertexAllocator<U>& /*other*/) noexcept {}

  // UIVertex is an aggregate of floats that is destroyed trivially, so storage given out for
  // it holds a vertex already; the value it has is whatever was there.
  template <class U>
  void construct(U* /*slot*/) noexcept {}
  template <class U, class... Args>
  void construct(U* slot, Args&&... args) {
    ::new (static_cast<void*>(slot)) U(std::forward<Args>(args)...);
  }
};

class VertexHelper {
 public:
  using VertexList = std::vector<UIVertex, UnfilledVertexAllocator<UIVertex>>;

  void Clear() {
    m_Vertices.clear();
    m_Indices.clear();
  }
  int vertexCount() const { return static_cast<int>(m_Vertices.size()); }
  int indexCount() const { return static_cast<int>(m_Indices.size()); }
  int triangleCount() const { return indexCount() / 3; }
  const VertexList& vertices() const { return m_Vertices; }
  const std::vector<int>& indices() const { return m_Indices; }

  void AddVert(const UIVertex& v) { m_Vertices.push_back(v); }
  void AddVert(Vector3 position, Color color, Vector2 uv) {
    m_Vertices.push_back({position, color, uv});
  }
  UIVertex GetVertex(int i) const { return m_Vertices.at(static_cast<std::size_t>(i)); }
  void SetVertex(int i, const UIVertex& v) { m_Vertices.at(static_cast<std::size_t>(i)) = v; }
  // Indices must name vertices already added.
  void AddTriangle(int a, int b, int c);
  // Four corners in order around the quad; two triangles (0, 1, 2) and (2, 3, 0).
  void AddQuad(const std::array<UIVertex, 4>& corners);
  // Appends `count` quads at once, triangulated as AddQuad does, and returns their 4 × count
  // vertices (white, at the origin) for the caller to fill in, four corners per quad in order
  // around it. For meshes of thousands of quads rebuilt every frame (particles): one size
  // check instead of ten per quad.
  std::span<UIVertex> AddQuads(int count);
  // AddQuads without the defaults: the vertices hold whatever the memory held, and the caller
  // must write every field of every one (position, colour, uv) before the mesh is read. For
  // rebuilds that write each vertex in full anyway, where the fill would be a second pass
  // over the whole vertex list.
  std::span<UIVertex> AddQuadsUnfilled(int count);

  // The area covered by the triangles, in local units squared (tests, diagnostics).
  float CoveredArea() const;

 private:
  VertexList m_Vertices;
  std::vector<int> m_Indices;
};

}  // namespace engine
