/*
 * Turns a sprite and the fill settings into the mesh that Graphic's rebuild asks for through
 * OnPopulateMesh. Setters ignore an unchanged value and otherwise mark work to be done: a new
 * sprite marks mesh and layout, because the preferred size comes from it, while the other settings
 * mark the mesh alone. Texture, UVs and sizes are read from activeSprite(), so an override
 * replaces the sprite in all of them.
 */
#include "engine/ui/image.h"

#include <algorithm>

#include "engine/assets/asset_field.h"
#include "engine/base/reflector.h"

namespace engine {

void Image::setSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == m_Sprite) {
    return;
  }
  m_Sprite = std::move(sprite);
  SetAllDirty();
}

void Image::setOverrideSprite(std::shared_ptr<Sprite> sprite) {
  if (sprite == m_Override) {
    return;
  }
  m_Override = std::move(sprite);
  SetAllDirty();
}

void Image::setType(ImageType type) {
  if (type == m_Type) {
    return;
  }
  m_Type = type;
  SetVerticesDirty();
}

void Image::setPreserveAspect(bool v) {
  if (v == m_PreserveAspect) {
    return;
  }
  m_PreserveAspect = v;
  SetVerticesDirty();
}

void Image::setFillMethod(FillMethod method) {
  if (method == m_FillMethod) {
    return;
  }
  // Stored before the call below, which picks its range by the new method: origin 3 under
  // Radial360 becomes 1 under Horizontal, and going back does not restore it. The mesh is marked
  // separately because an origin already in range returns early there.
  m_FillMethod = method;
  setFillOrigin(m_FillOrigin);  // clamp to the new method's range
  SetVerticesDirty();
}

void Image::setFillAmount(float amount) {
  // Clamped before the comparison, so 1.5 on a full image counts as no change.
  amount = mathf::Clamp01(amount);
  if (amount == m_FillAmount) {
    return;
  }
  m_FillAmount = amount;
  SetVerticesDirty();
}

void Image::setFillClockwise(bool v) {
  if (v == m_FillClockwise) {
    return;
  }
  m_FillClockwise = v;
  SetVerticesDirty();
}

void Image::setFillOrigin(int origin) {
  const int max =
      (m_FillMethod == FillMethod::Horizontal || m_FillMethod == FillMethod::Vertical) ? 1 : 3;
  origin = std::clamp(origin, 0, max);
  if (origin == m_FillOrigin) {
    return;
  }
  m_FillOrigin = origin;
  SetVerticesDirty();
}

std::shared_ptr<Texture> Image::mainTexture() const {
  const auto& sprite = activeSprite();
  return sprite ? sprite->texture() : nullptr;
}

Vector4 Image::spriteUv() const {
  const auto& sprite = activeSprite();
  if (!sprite || !sprite->texture()) {
    return {0, 0, 1, 1};
  }
  const auto& tex = *sprite->texture();
  if (tex.width() <= 0 || tex.height() <= 0) {
    return {0, 0, 1, 1};
  }
  const Rect& r = sprite->rect();  // pixels, from the top-left corner of the image
  const float w = static_cast<float>(tex.width());
  const float h = static_cast<float>(tex.height());
  // Flips v, since the sprite's rectangle counts down from the top. In a 100 by 200 texture, a 30
  // by 40 sprite at (10, 20) gives u from 0.1 to 0.4 and v from 0.7 to 0.9.
  return {r.x / w, 1.0f - (r.y + r.height) / h, (r.x + r.width) / w, 1.0f - r.y / h};
}

void Image::SetNativeSize() {
  const auto& sprite = activeSprite();
  if (!sprite) {
    return;
  }
  if (UIRect* rect = rectTransform()) {
    rect->SetSizeWithCurrentAnchors(UIRect::Axis::Horizontal, sprite->rect().width);
    rect->SetSizeWithCurrentAnchors(UIRect::Axis::Vertical, sprite->rect().height);
  }
}

float Image::preferredWidth() const {
  const auto& sprite = activeSprite();
  return sprite ? sprite->rect().width : 0.0f;
}
float Image::preferredHeight() const {
  const auto& sprite = activeSprite();
  return sprite ? sprite->rect().height : 0.0f;
}

void Image::OnPopulateMesh(VertexHelper& vh) {
  const UIRect* rt = rectTransform();
  if (rt == nullptr) {
    return;
  }
  Rect r = rt->rect();
  const Vector4 uv = spriteUv();
  const auto& sprite = activeSprite();
  if (m_PreserveAspect && sprite && sprite->rect().width > 0 && sprite->rect().height > 0 &&
      r.width > 0 && r.height > 0) {
    // Shrinks one side to the sprite's ratio and shares out the spare room by the pivot. A 200 by
    // 100 sprite in a 100 by 100 rectangle gets height 50, and y moves up by 25 with pivot.y at
    // 0.5, or not at all at 0.
    const float spriteRatio = sprite->rect().width / sprite->rect().height;
    const float rectRatio = r.width / r.height;
    const Vector2 pivot = rt->pivot();
    if (spriteRatio > rectRatio) {
      const float h = r.width / spriteRatio;
      r.y += (r.height - h) * pivot.y;
      r.height = h;
    } else {
      const float w = r.height * spriteRatio;
      r.x += (r.width - w) * pivot.x;
      r.width = w;
    }
  }
  if (m_Type == ImageType::Filled) {
    // Receives the fitted rectangle, so with preserveAspect the fill amount applies to the visible
    // sprite area and not to the empty margins.
    BuildFilledMesh(vh, r, uv, color(), m_FillMethod, m_FillOrigin, m_FillAmount, m_FillClockwise);
    return;
  }
  const Color c = color();
  vh.AddQuad({UIVertex{{r.xMin(), r.yMin(), 0}, c, {uv.x, uv.y}},
              UIVertex{{r.xMin(), r.yMax(), 0}, c, {uv.x, uv.w}},
              UIVertex{{r.xMax(), r.yMax(), 0}, c, {uv.z, uv.w}},
              UIVertex{{r.xMax(), r.yMin(), 0}, c, {uv.z, uv.y}}});
}

void Image::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Property(
      "sprite", [this] { return m_Sprite; },
      [this](std::shared_ptr<Sprite> s) { setSprite(std::move(s)); });
  r.Property(
      "type", [this] { return m_Type; }, [this](ImageType t) { setType(t); });
  r.Property(
      "preserveAspect", [this] { return m_PreserveAspect; },
      [this](bool v) { setPreserveAspect(v); });
  r.Property(
      "fillMethod", [this] { return m_FillMethod; }, [this](FillMethod m) { setFillMethod(m); });
  r.Property(
      "fillAmount", [this] { return m_FillAmount; }, [this](float a) { setFillAmount(a); });
  r.Property(
      "fillClockwise", [this] { return m_FillClockwise; }, [this](bool v) { setFillClockwise(v); });
  // Listed after fillMethod: applied in this order, an origin is clamped by the loaded method, not
  // by the previous one.
  r.Property(
      "fillOrigin", [this] { return m_FillOrigin; }, [this](int o) { setFillOrigin(o); });
}

}  // namespace engine
