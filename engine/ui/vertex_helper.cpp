#include "engine/ui/vertex_helper.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>

namespace engine {
namespace {

using Int4 = int __attribute__((vector_size(16)));

// The triangles (0, 1, 2) and (2, 3, 0) of `count` quads whose vertices start at
// `firstVertex`. Two quads' twelve indices are three rows of four, written a row at a time:
// meshes of thousands of quads (particles) rebuild every frame.
void WriteQuadIndices(int* index, int firstVertex, int count) {
  const Int4 rows[3] = {{0, 1, 2, 2}, {3, 0, 4, 5}, {6, 6, 7, 4}};
  int v = firstVertex;
  for (int pairs = count / 2; pairs > 0; --pairs) {
    for (const Int4& row : rows) {
      const Int4 values = row + v;
      std::memcpy(index, &values, sizeof values);
      index += 4;
    }
    v += 8;
  }
  if (count % 2 != 0) {
    const int last[6] = {v, v + 1, v + 2, v + 2, v + 3, v};
    std::memcpy(index, last, sizeof last);
  }
}

}  // namespace

void VertexHelper::AddTriangle(int a, int b, int c) {
  const int n = vertexCount();
  if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) {
    throw std::out_of_range("VertexHelper.AddTriangle: index outside the " + std::to_string(n) +
                            " vertices");
  }
  m_Indices.push_back(a);
  m_Indices.push_back(b);
  m_Indices.push_back(c);
}

void VertexHelper::AddQuad(const std::array<UIVertex, 4>& corners) {
  // The indices name the four vertices just added, so they need no range check (meshes of
  // thousands of quads, particle meshes among them, are built every frame).
  const int start = vertexCount();
  m_Vertices.insert(m_Vertices.end(), corners.begin(), corners.end());
  const int quad[6] = {start, start + 1, start + 2, start + 2, start + 3, start};
  m_Indices.insert(m_Indices.end(), std::begin(quad), std::end(quad));
}

std::span<UIVertex> VertexHelper::AddQuads(int count) {
  const std::span<UIVertex> quads = AddQuadsUnfilled(count);
  std::fill(quads.begin(), quads.end(), UIVertex{});
  return quads;
}

std::span<UIVertex> VertexHelper::AddQuadsUnfilled(int count) {
  if (count <= 0) {
    return {};
  }
  const std::size_t firstVertex = m_Vertices.size();
  const std::size_t firstIndex = m_Indices.size();
  const auto quads = static_cast<std::size_t>(count);
  m_Vertices.resize(firstVertex + quads * 4);  // unfilled: see UnfilledVertexAllocator
  m_Indices.resize(firstIndex + quads * 6);
  WriteQuadIndices(m_Indices.data() + firstIndex, static_cast<int>(firstVertex), count);
  return std::span<UIVertex>(m_Vertices).subspan(firstVertex);
}

float VertexHelper::CoveredArea() const {
  float area = 0.0f;
  for (std::size_t i = 0; i + 2 < m_Indices.size(); i += 3) {
    const Vector3& a = m_Vertices[static_cast<std::size_t>(m_Indices[i])].position;
    const Vector3& b = m_Vertices[static_cast<std::size_t>(m_Indices[i + 1])].position;
    const Vector3& c = m_Vertices[static_cast<std::size_t>(m_Indices[i + 2])].position;
    area += std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
  }
  return area;
}

}  // namespace engine
