#include "engine/ui/vertex_helper.h"

#include <cmath>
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
  const int start = vertexCount();
  for (const UIVertex& v : corners) {
    m_Vertices.push_back(v);
  }
  AddTriangle(start, start + 1, start + 2);
  AddTriangle(start + 2, start + 3, start);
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
