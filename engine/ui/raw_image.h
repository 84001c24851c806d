// RawImage: a graphic that draws a texture (or plain colour without one) over its rectangle,
// showing the part of it that uvRect names (x, y, width, height in 0..1, y up from the bottom
// of the texture).
#pragma once

#include <memory>

#include "engine/assets/texture.h"
#include "engine/math/rect.h"
#include "engine/ui/graphic.h"

namespace engine {

class RawImage : public Graphic {
 public:
  const std::shared_ptr<Texture>& texture() const { return m_Texture; }
  void setTexture(std::shared_ptr<Texture> texture);
  Rect uvRect() const { return m_UvRect; }
  void setUvRect(Rect uv);

  std::shared_ptr<Texture> mainTexture() const override { return m_Texture; }
  void Reflect(Reflector& r) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Texture> m_Texture;
  Rect m_UvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
