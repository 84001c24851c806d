/*
 * Turns a texture and a uv window into one quad over the graphic's rectangle. Both setters store
 * their value and mark the vertices dirty, and OnPopulateMesh reads the stored uv window when the
 * mesh is built.
 */
#include "engine/ui/raw_image.h"

#include "engine/assets/asset_field.h"
#include "engine/base/reflector.h"

namespace engine {

void RawImage::setTexture(std::shared_ptr<Texture> texture) {
  if (texture == m_Texture) {
    return;
  }
  m_Texture = std::move(texture);
  SetVerticesDirty();
}

void RawImage::setUvRect(Rect uv) {
  m_UvRect = uv;
  SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexHelper& vh) {
  const UIRect* rt = rectTransform();
  if (rt == nullptr) {
    return;
  }
  const Rect r = rt->rect();
  const Rect& uv = m_UvRect;
  const Color c = color();
  // Corners run bottom-left, top-left, top-right, bottom-right, and positions and uvs must keep
  // the same order. A uv window of (0.5, 0, 0.5, 1) runs from u 0.5 to 1, so the right half fills
  // the rectangle.
  vh.AddQuad({UIVertex{{r.xMin(), r.yMin(), 0}, c, {uv.xMin(), uv.yMin()}},
              UIVertex{{r.xMin(), r.yMax(), 0}, c, {uv.xMin(), uv.yMax()}},
              UIVertex{{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}},
              UIVertex{{r.xMax(), r.yMin(), 0}, c, {uv.xMax(), uv.yMin()}}});
}

void RawImage::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Property(
      "texture", [this] { return m_Texture; },
      [this](std::shared_ptr<Texture> t) { setTexture(std::move(t)); });
  r.Property(
      "uvRect", [this] { return m_UvRect; }, [this](Rect uv) { setUvRect(uv); });
}

}  // namespace engine
