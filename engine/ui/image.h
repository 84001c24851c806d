// Image: a graphic that draws a sprite (or plain colour without one) over its rectangle.
//   Simple  the sprite stretched over the rectangle (or fitted inside it with preserveAspect).
//   Filled  only a part of it, fillAmount (0..1) of the way, by fillMethod from fillOrigin:
//     Horizontal  origin 0 left, 1 right
//     Vertical    origin 0 bottom, 1 top
//     Radial90    a pie around a corner — origin 0 bottom-left, 1 top-left, 2 top-right,
//                 3 bottom-right
//     Radial180   a half pie around an edge's midpoint — origin 0 bottom, 1 left, 2 top,
//                 3 right
//     Radial360   a full pie around the centre, starting towards an edge — origin 0 bottom,
//                 1 right, 2 top, 3 left
//   Radial fills turn clockwise unless fillClockwise is false.
// As a layout input it prefers its sprite's pixel size. What it draws is activeSprite().
#pragma once

#include <memory>

#include "engine/assets/sprite.h"
#include "engine/base/reflector.h"
#include "engine/math/vector4.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_interfaces.h"

namespace engine {

enum class ImageType { Simple, Filled };
enum class FillMethod { Horizontal, Vertical, Radial90, Radial180, Radial360 };

class Image : public Graphic, public LayoutInput {
 public:
  const std::shared_ptr<Sprite>& sprite() const { return m_Sprite; }
  void setSprite(std::shared_ptr<Sprite> sprite);
  // Shown instead of sprite while set (a selectable's sprite swap uses it); not saved.
  const std::shared_ptr<Sprite>& overrideSprite() const { return m_Override; }
  void setOverrideSprite(std::shared_ptr<Sprite> sprite);
  // What is drawn: the override while one is set, else the sprite.
  const std::shared_ptr<Sprite>& activeSprite() const { return m_Override ? m_Override : m_Sprite; }
  ImageType type() const { return m_Type; }
  void setType(ImageType type);
  bool preserveAspect() const { return m_PreserveAspect; }
  void setPreserveAspect(bool v);
  FillMethod fillMethod() const { return m_FillMethod; }
  void setFillMethod(FillMethod method);
  // Clamped to 0..1.
  float fillAmount() const { return m_FillAmount; }
  void setFillAmount(float amount);
  bool fillClockwise() const { return m_FillClockwise; }
  void setFillClockwise(bool v);
  // Clamped to the origins the method has (0..1 for the linear fills, 0..3 for the radial).
  int fillOrigin() const { return m_FillOrigin; }
  void setFillOrigin(int origin);

  std::shared_ptr<Texture> mainTexture() const override;
  // The sprite's part of its texture as (uMin, vMin, uMax, vMax), v up from the bottom of the
  // texture; (0, 0, 1, 1) without a sprite.
  Vector4 spriteUv() const;
  // Sets the rectangle's size to the sprite's pixel size.
  void SetNativeSize();

  float minWidth() const override { return 0.0f; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1.0f; }
  float minHeight() const override { return 0.0f; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1.0f; }

  void Reflect(Reflector& r) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  std::shared_ptr<Sprite> m_Sprite;
  std::shared_ptr<Sprite> m_Override;
  ImageType m_Type = ImageType::Simple;
  bool m_PreserveAspect = false;
  FillMethod m_FillMethod = FillMethod::Radial360;
  float m_FillAmount = 1.0f;
  bool m_FillClockwise = true;
  int m_FillOrigin = 0;
};

// The filled part of a rectangle as a mesh: `rect` in local units, `uv` the texture rectangle
// (uMin, vMin, uMax, vMax) mapped onto it. Used by Image; exposed for tests.
void BuildFilledMesh(VertexHelper& vh, const Rect& rect, Vector4 uv, Color color, FillMethod method,
                     int origin, float amount, bool clockwise);

}  // namespace engine

MORNA_ENUM_NAMES(engine::ImageType, {engine::ImageType::Simple, "Simple"},
                 {engine::ImageType::Filled, "Filled"});
MORNA_ENUM_NAMES(engine::FillMethod, {engine::FillMethod::Horizontal, "Horizontal"},
                 {engine::FillMethod::Vertical, "Vertical"},
                 {engine::FillMethod::Radial90, "Radial90"},
                 {engine::FillMethod::Radial180, "Radial180"},
                 {engine::FillMethod::Radial360, "Radial360"});
