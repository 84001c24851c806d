// Camera: looks along its object's forward axis (+z) and maps world points to screen pixels and
// back, orthographically (the default: a 2D game; orthographicSize is half the view height in
// world units) or in perspective (fieldOfView, vertical, in degrees). Screen points are pixels
// from the bottom-left corner of the screen, z the distance in front of the camera along its
// forward axis. The viewport is the part of the screen the camera draws into (0..1 each way).
//
// Camera::main() is the camera scripts mean by "the main camera": the first active and enabled
// camera marked isMain, otherwise the active and enabled camera of lowest depth.
#pragma once

#include <vector>

#include "engine/base/component.h"
#include "engine/math/color.h"
#include "engine/math/matrix4x4.h"
#include "engine/math/ray.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"

namespace engine {

class Camera : public Component {
 public:
  bool orthographic() const { return m_Orthographic; }
  void setOrthographic(bool value) { m_Orthographic = value; }
  float orthographicSize() const { return m_OrthographicSize; }
  void setOrthographicSize(float size) { m_OrthographicSize = size; }
  float fieldOfView() const { return m_FieldOfView; }
  // Clamped to 1..179 degrees.
  void setFieldOfView(float degrees);
  float nearClipPlane() const { return m_Near; }
  void setNearClipPlane(float d) { m_Near = d; }
  float farClipPlane() const { return m_Far; }
  void setFarClipPlane(float d) { m_Far = d; }
  float depth() const { return m_Depth; }
  void setDepth(float d) { m_Depth = d; }
  bool isMain() const { return m_IsMain; }
  void setIsMain(bool value) { m_IsMain = value; }
  Color backgroundColor() const { return m_Background; }
  void setBackgroundColor(Color c) { m_Background = c; }
  // Normalised viewport rectangle on the screen.
  Rect rect() const { return m_Viewport; }
  void setRect(Rect r) { m_Viewport = r; }

  // The viewport in pixels of the current screen size.
  Rect pixelRect() const;
  float pixelWidth() const { return pixelRect().width; }
  float pixelHeight() const { return pixelRect().height; }
  // Width over height of the viewport (1 for an empty one).
  float aspect() const;

  Vector3 WorldToScreenPoint(Vector3 world) const;
  // `screen.z` is the distance in front of the camera.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // Viewport points are 0..1 across the viewport.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  // The ray from the camera through a screen point (orthographic: parallel to forward, starting
  // on the near plane).
  Ray ScreenPointToRay(Vector2 screen) const;

  // World to camera space (left-handed, +z forward), scale ignored.
  Matrix4x4 worldToCameraMatrix() const;

  static Camera* main();
  // Active and enabled cameras, lowest depth first.
  static std::vector<Camera*> allCameras();

  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  // Half extents of the view at distance z in front of the camera.
  Vector2 HalfExtentsAt(float z) const;

  bool m_Orthographic = true;
  float m_OrthographicSize = 5.0f;
  float m_FieldOfView = 60.0f;
  float m_Near = 0.3f;
  float m_Far = 1000.0f;
  float m_Depth = 0.0f;
  bool m_IsMain = false;
  Color m_Background{0.19f, 0.3f, 0.47f, 1.0f};
  Rect m_Viewport{0.0f, 0.0f, 1.0f, 1.0f};
};

}  // namespace engine
