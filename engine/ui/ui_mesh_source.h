// UiMeshSource: a UI graphic whose whole drawing is one built mesh of textured, coloured
// triangles (the UI particle graphic is one). A drawer walking a canvas's graphics in drawing
// order asks detail::As<UiMeshSource>(graphic) and, for a source, draws uiMesh():
//   vertices  position in the graphic's rectangle space (z is 0; the graphic's transform
//             places them, localToWorldMatrix), colour (already the final per-vertex colour:
//             multiply only by the graphic's tint and inherited canvas-group alpha), uv
//             (0..1, v counted upward from the bottom of the texture)
//   indices   three per triangle, into vertices
//   texture   what the triangles sample; nullptr means the UI's plain white texture
// The view stays valid until the graphic's next rebuild.
#pragma once

#include <span>

#include "engine/assets/texture.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

struct UiMeshView {
  std::span<const UIVertex> vertices;
  std::span<const int> indices;
  const Texture* texture = nullptr;
};

class UiMeshSource {
 public:
  virtual ~UiMeshSource() = default;
  // The mesh of this frame, rebuilt first when it is dirty.
  virtual UiMeshView uiMesh() = 0;
};

}  // namespace engine
