// Graphic: the base of everything the UI draws (images, texts, invisible hit areas). It has a
// colour, a material (the shared default UI material unless one is set), a texture, and a mesh
// that it rebuilds from OnPopulateMesh when marked dirty (a colour, size or content change);
// the UI pass of the frame rebuilds dirty meshes, and mesh() rebuilds on demand.
//
// A graphic also takes part in pointer hits (raycastTarget): the event system asks Raycast,
// which tests the rectangle, the canvas groups above (blocksRaycasts) and every RaycastFilter
// component on the object and its ancestors.
//
// CrossFadeColor tints the graphic over time without touching its colour (the drawn colour is
// colour × tint × inherited canvas-group alpha); selectables use it for their transitions.
#pragma once

#include <memory>

#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "engine/base/component.h"
#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/vertex_helper.h"

namespace engine {

class Camera;
class Canvas;

// A component that can refuse pointer hits at some points (an alpha test, a mask).
class RaycastFilter {
 public:
  virtual ~RaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, const Camera* eventCamera) const = 0;
};

class Graphic : public Component, public UIRectListener {
 public:
  Color color() const { return m_Color; }
  void setColor(Color c);
  bool raycastTarget() const { return m_RaycastTarget; }
  void setRaycastTarget(bool v) { m_RaycastTarget = v; }

  // The material it draws with: its own, or the default UI material.
  const std::shared_ptr<Material>& material() const;
  void setMaterial(std::shared_ptr<Material> material);
  bool hasOwnMaterial() const { return m_Material != nullptr; }
  static const std::shared_ptr<Material>& defaultMaterial();
  // The texture it draws with; nullptr means plain white.
  virtual std::shared_ptr<Texture> mainTexture() const { return nullptr; }

  UIRect* rectTransform() const { return detail::As<UIRect>(&transform()); }
  // The nearest canvas on this object or above, or nullptr.
  Canvas* canvas() const;

  // ---- mesh ----
  void SetVerticesDirty();
  void SetLayoutDirty();
  void SetAllDirty();
  bool verticesDirty() const { return m_VerticesDirty; }
  // The mesh, rebuilt first when dirty.
  const VertexHelper& mesh();
  // Rebuilds the mesh if it is dirty (or its rectangle changed size since the last build).
  void Rebuild();
  // How often the mesh has been built (diagnostics, tests).
  int meshBuildCount() const { return m_MeshBuilds; }

  // ---- tint ----
  Color tintColor() const { return m_Tint; }
  // Fades the tint to `target` over `duration` seconds (unscaled time if ignoreTimeScale); with
  // useAlpha false the tint's alpha stays. A duration of 0 or less sets it at once.
  void CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha);
  void CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
  bool isFading() const { return m_Fading; }
  // The product of the alphas of the canvas groups above (see CanvasGroup).
  float inheritedAlpha() const;
  // colour × tint, alpha also × inheritedAlpha.
  Color drawColor() const;

  // ---- pointer hits ----
  virtual bool Raycast(Vector2 screenPoint, const Camera* eventCamera) const;

  void OnEnable() override;
  void OnDisable() override;
  void OnRectDimensionsChanged() override;
  void Reflect(Reflector& r) override;

  // Every enabled graphic (the UI pass walks them).
  static const std::vector<Graphic*>& enabledGraphics();
  // Rebuild on every enabled graphic; returns at once when no graphic was marked dirty and no
  // rectangle or hierarchy changed since the last time.
  static void RebuildEnabled();
  // RebuildEnabled would find nothing to do.
  static bool meshesUpToDate();
  // Advances every running fade by one frame.
  static void AdvanceFades(float deltaTime, float unscaledDeltaTime);
  // Some fade may be running (a finished one is dropped by the next AdvanceFades).
  static bool anyFading();

 protected:
  Graphic() = default;
  // Fills the mesh; the default is the rectangle as one quad in the graphic's colour.
  virtual void OnPopulateMesh(VertexHelper& vh);

 private:
  Color m_Color = Color::White();
  bool m_RaycastTarget = true;
  std::shared_ptr<Material> m_Material;
  VertexHelper m_Mesh;
  Vector2 m_MeshSize;
  // The generations m_MeshSize was read at: while both stand, the size cannot have changed.
  std::uint64_t m_SizeRectGeneration = 0;
  std::uint64_t m_SizeHierarchyGeneration = 0;
  bool m_VerticesDirty = true;
  int m_MeshBuilds = 0;
  std::size_t m_RegistryIndex = 0;

  Color m_Tint = Color::White();
  Color m_FadeFrom;
  Color m_FadeTo;
  float m_FadeDuration = 0.0f;
  float m_FadeElapsed = 0.0f;
  bool m_FadeUnscaled = true;
  bool m_Fading = false;
};

}  // namespace engine
