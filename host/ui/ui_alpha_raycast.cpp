/*
 * Decides whether a pointer hit counts by sampling the alpha of the sprite under it. Start looks
 * up the image and logs an unusable texture without disabling anything. Each later query reads
 * sprite, texture and rectangle again from that image, so a sprite changed at run time is
 * respected.
 */
#include "host/ui/ui_alpha_raycast.h"

#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/ui/ui_rect.h"

namespace host {

void CUIAlphaIsAcceptRaycast::Start() {
  m_Image = sceneObject().GetComponent<engine::Image>();
  const engine::Image* image = m_Image.get();
  const engine::Sprite* sprite = image != nullptr ? image->sprite().get() : nullptr;
  const engine::Texture* texture = sprite != nullptr ? sprite->texture().get() : nullptr;
  if (texture == nullptr) {
    engine::log::Error(kNeedReadableTexture);
    return;
  }
  if (engine::Status readable = texture->CheckReadable(); !readable) {
    engine::log::Error(readable.error());
    engine::log::Error(kNeedReadableTexture);
  }
}

bool CUIAlphaIsAcceptRaycast::IsRaycastLocationValid(engine::Vector2 sp,
                                                     const engine::Camera* eventCamera) const {
  const engine::Image* image = m_Image.get();
  if (image == nullptr) {
    // Not started yet, or its image is gone: nothing to test against.
    return true;
  }
  const engine::Sprite* sprite = image->sprite().get();
  const engine::Texture* texture = sprite != nullptr ? sprite->texture().get() : nullptr;
  const engine::UIRect* rect = image->rectTransform();
  if (texture == nullptr || rect == nullptr) {
    return true;
  }
  engine::Vector2 local;
  // A screen point that cannot be mapped onto the rectangle is a miss, whereas a missing texture
  // above lets the hit through.
  if (!rect->ScreenPointToLocalPoint(sp, eventCamera, local)) {
    return false;
  }
  const engine::Rect r = rect->rect();
  const float tw = static_cast<float>(texture->width());
  const float th = static_cast<float>(texture->height());
  if (r.width == 0.0f || r.height == 0.0f || tw == 0.0f || th == 0.0f) {
    return false;
  }
  const engine::Vector2 pivot = rect->pivot();
  // Sprite rectangles are kept from the top of the texture; the sample runs up from the bottom.
  const engine::Rect& s = sprite->rect();
  const float sx = s.x;
  const float sy = th - (s.y + s.height);
  // local is measured from the pivot, so adding the pivot gives a 0 to 1 fraction of the image.
  // For a 64 by 64 sprite at the top left of a 256 texture, sy is 192, and the image's middle
  // samples u = 0.125, v = 0.875.
  const float u = (sx + (pivot.x + local.x / r.width) * s.width) / tw;
  const float v = (sy + (local.y / r.height + pivot.y) * s.height) / th;
  return texture->GetPixelBilinear(u, v).a > kAlphaThreshold;
}

}  // namespace host
