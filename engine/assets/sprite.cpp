/*
 * Builds sprites from a given rectangle and pivot, or over a whole texture.
 */
#include "engine/assets/sprite.h"

namespace engine {

Sprite::Sprite(std::string name, std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot)
    : Asset(kKind, std::move(name)), m_Texture(std::move(texture)), m_Rect(rect), m_Pivot(pivot) {}

std::shared_ptr<Sprite> Sprite::WholeTexture(std::string name, std::shared_ptr<Texture> texture) {
  Rect rect;
  // The size is read before the pointer is moved away; a null texture leaves the rectangle
  // default-constructed.
  if (texture) {
    rect = Rect(0.0f, 0.0f, static_cast<float>(texture->width()),
                static_cast<float>(texture->height()));
  }
  return std::make_shared<Sprite>(std::move(name), std::move(texture), rect, Vector2(0.5f, 0.5f));
}

}  // namespace engine
