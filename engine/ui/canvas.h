// Canvas: the root of a piece of UI. A root canvas in screen space sizes its rectangle to the
// screen: its size is the screen size divided by the scale factor (from a CanvasScaler on the
// same object, else the canvas's own scaleFactor), and it is scaled back up, so that its
// children are laid out in canvas units and drawn in pixels.
//   ScreenSpaceOverlay  drawn over everything; world units are screen pixels, origin at the
//                       bottom-left corner of the screen. Pointer hits need no camera.
//   ScreenSpaceCamera   placed planeDistance in front of worldCamera, filling its view;
//                       pointer hits go through that camera (without one it acts as overlay).
//   WorldSpace          placed like any object; pointer hits use worldCamera, else the main
//                       camera.
// Canvases draw in sortingOrder (lower first; equal ones in the order they were enabled), and
// inside a canvas in hierarchy order (a parent before its children, siblings in order).
// Nested canvases are part of their root canvas's order.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/reflector.h"
#include "engine/render/camera.h"

namespace engine {

class Graphic;
class CanvasScaler;
class UIRect;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };

class Canvas : public Component {
 public:
  RenderMode renderMode() const { return m_RenderMode; }
  void setRenderMode(RenderMode mode);
  Camera* worldCamera() const { return m_WorldCamera.get(); }
  void setWorldCamera(Camera* camera);
  float planeDistance() const { return m_PlaneDistance; }
  void setPlaneDistance(float d);
  int sortingOrder() const { return m_SortingOrder; }
  void setSortingOrder(int order);
  // The scaler's factor when the object has a CanvasScaler, else the value set here.
  float scaleFactor() const;
  void setScaleFactor(float f);

  bool isRootCanvas() const;
  // The topmost canvas of this one's chain (itself for a root canvas).
  Canvas* rootCanvas() const;
  // The camera pointer hits on this canvas go through (nullptr for the overlay).
  const Camera* eventCamera() const;
  UIRect* rectTransform() const;

  // Sizes and places a root canvas for the current screen (does nothing for world space).
  void UpdateRootRect();
  // The graphics of this canvas in drawing order (first drawn first).
  std::vector<Graphic*> GraphicsInDrawingOrder() const;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

  // Enabled root canvases in drawing order.
  static std::vector<Canvas*> RootCanvasesInDrawingOrder();
  // The same into `roots` (emptied first), which keeps its memory from call to call.
  static void CollectRootsInDrawingOrder(std::vector<Canvas*>& roots);
  // The layout and mesh work of the UI pass, now: root canvases sized, layouts rebuilt, dirty
  // meshes rebuilt. Each step returns after a few compares when what it depends on is as the
  // last pass left it.
  static void ForceUpdateCanvases();
  // Something a root canvas's rectangle is derived from changed in a way that no rectangle,
  // hierarchy or component counter shows (a canvas or scaler setting, one of them enabled or
  // disabled): the next pass looks at every root canvas again.
  static void NoteRootInputsChanged();
  // Every root canvas's rectangle is as the last root pass left it, current, and nothing it
  // derives from has changed since: a few compares. False whenever in doubt.
  static bool RootRectsSettled();

 private:
  RenderMode m_RenderMode = RenderMode::ScreenSpaceOverlay;
  Ref<Camera> m_WorldCamera;
  float m_PlaneDistance = 100.0f;
  int m_SortingOrder = 0;
  float m_ScaleFactor = 1.0f;
  std::uint64_t m_EnableOrder = 0;
  // What UpdateRootRect last applied, so that a frame in which nothing changed skips it.
  struct AppliedRootRect {
    float width = 0, height = 0, scale = 0;
    std::uint64_t worldVersion = 0;
    bool valid = false;
  };
  AppliedRootRect m_Applied;
  // What UpdateRootRect gives a root canvas now.
  struct RootRectTarget {
    UIRect* rect = nullptr;
    float width = 0, height = 0, scale = 0;
  };
  // False when this canvas places no rectangle (not a live root, world space, no UI rect).
  bool RootTargetNow(RootRectTarget& target) const;
  // The rectangle is as UpdateRootRect would leave it (never for a canvas that follows its
  // camera, since the camera may have moved).
  bool RootRectIsCurrent(const RootRectTarget& target) const;
  static void UpdateRootRects();
  // The object's scaler and UI rectangle as last looked up: they hold while no component was
  // added to or removed from any object (World::componentGeneration), so that the per-frame
  // root check costs no type tests.
  struct OwnComponents {
    const CanvasScaler* scaler = nullptr;
    UIRect* rect = nullptr;
    std::uint64_t generation = ~std::uint64_t{0};
  };
  mutable OwnComponents m_Own;
  const OwnComponents& own() const;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::RenderMode, {engine::RenderMode::ScreenSpaceOverlay, "ScreenSpaceOverlay"},
                 {engine::RenderMode::ScreenSpaceCamera, "ScreenSpaceCamera"},
                 {engine::RenderMode::WorldSpace, "WorldSpace"});
