// Sprite: a rectangle of a texture with a pivot — either a whole texture, or one region of an
// atlas texture described by a `.sprites.json` sheet.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/asset.h"
#include "engine/assets/texture.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace engine {

class Sprite : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Sprite;

  // `rect` is in pixels of the texture with (0, 0) at the image's top-left corner; `pivot` is
  // relative to the rectangle, (0, 0) its bottom-left and (1, 1) its top-right corner.
  Sprite(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot);
  // The whole texture with the pivot in its centre.
  static std::shared_ptr<Sprite> WholeTexture(std::string name, std::shared_ptr<Texture> texture);

  const std::shared_ptr<Texture>& texture() const { return m_Texture; }
  const Rect& rect() const { return m_Rect; }
  const Vector2& pivot() const { return m_Pivot; }

 protected:
  void ReleaseData() override { m_Texture.reset(); }

 private:
  std::shared_ptr<Texture> m_Texture;
  Rect m_Rect;
  Vector2 m_Pivot;
};

}  // namespace engine
