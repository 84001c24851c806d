#include "engine/ui/vertex_helper.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <stdexcept>
#include <string>

namespace engine {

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
  int* index = m_Indices.data() + firstIndex;
  for (int v = static_cast<int>(firstVertex), end = v + count * 4; v < end; v += 4) {
    index[0] = v;
    index[1] = v + 1;
    index[2] = v + 2;
    index[3] = v + 2;
    index[4] = v + 3;
    index[5] = v;
    index += 6;
  }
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
