/*
 * Converts points in steps, from world to camera space, then to 0..1 viewport coordinates, then to
 * pixels, and back the same way. Both directions take the view size from HalfExtentsAt, which
 * keeps them inverse to each other. OnEnable and OnDisable maintain one process-wide list of
 * cameras, and main and allCameras read it.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/base/transform.h"

namespace engine {
namespace {

// Enabled cameras in the order they were enabled.
std::vector<Camera*>& Enabled() {
  // Holds plain pointers without owning them, so a camera has to leave through OnDisable before
  // its memory goes away.
  static std::vector<Camera*> cameras;
  return cameras;
}

}  // namespace

void Camera::setFieldOfView(float degrees) {
  m_FieldOfView = std::clamp(degrees, 1.0f, 179.0f);
}

// On a 1920x1080 screen, a viewport of {0.5, 0, 0.5, 1} gives {960, 0, 960, 1080}, and so an
// aspect of about 0.89.
Rect Camera::pixelRect() const {
  const float w = static_cast<float>(Application::screenWidth());
  const float h = static_cast<float>(Application::screenHeight());
  return {m_Viewport.x * w, m_Viewport.y * h, m_Viewport.width * w, m_Viewport.height * h};
}

float Camera::aspect() const {
  const Rect r = pixelRect();
  return r.width > 0.0f && r.height > 0.0f ? r.width / r.height : 1.0f;
}

Vector2 Camera::HalfExtentsAt(float z) const {
  float halfHeight = m_OrthographicSize;
  if (!m_Orthographic) {
    // Half the vertical angle spans half the height: 60 degrees at z = 10 gives 10 * tan(30°),
    // about 5.77. A negative z gives negative extents, so points behind the camera come out
    // mirrored in the viewport.
    halfHeight = z * std::tan(m_FieldOfView * 0.5f * mathf::Deg2Rad);
  }
  return {halfHeight * aspect(), halfHeight};
}

Matrix4x4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  return Matrix4x4::TRS(t.position(), t.rotation(), Vector3::One()).Inverse();
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  const Vector3 c = worldToCameraMatrix().MultiplyPoint3x4(world);
  Vector2 half = HalfExtentsAt(c.z);
  if (half.x == 0.0f || half.y == 0.0f) {
    // An orthographicSize of 0 gets the same substitute, which keeps the division below finite.
    half = {1e-6f, 1e-6f};  // a point in the camera's own plane of a perspective view
  }
  return {c.x / half.x * 0.5f + 0.5f, c.y / half.y * 0.5f + 0.5f, c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 viewport) const {
  const Vector2 half = HalfExtentsAt(viewport.z);
  // Undoes the mapping of WorldToViewportPoint: viewport x = 0.75 becomes 0.25 * 2 = 0.5 of the
  // half width, right of centre.
  const Vector3 c((viewport.x - 0.5f) * 2.0f * half.x, (viewport.y - 0.5f) * 2.0f * half.y,
                  viewport.z);
  const Transform& t = transform();
  return t.position() + t.rotation() * c;
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const Vector3 v = WorldToViewportPoint(world);
  const Rect r = pixelRect();
  return {r.x + v.x * r.width, r.y + v.y * r.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const Rect r = pixelRect();
  // An empty viewport has no width to divide by, so the point falls back to the centre.
  const float vx = r.width != 0.0f ? (screen.x - r.x) / r.width : 0.5f;
  const float vy = r.height != 0.0f ? (screen.y - r.y) / r.height : 0.5f;
  return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ScreenPointToRay(Vector2 screen) const {
  const Transform& t = transform();
  if (m_Orthographic) {
    return {ScreenToWorldPoint({screen.x, screen.y, m_Near}), t.forward()};
  }
  // Only the direction to this point matters; the ray itself starts at the camera, not on the near
  // plane.
  const Vector3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, m_Near});
  return {t.position(), (nearPoint - t.position()).Normalized()};
}

// The first isMain camera in enabling order wins at once, whatever its depth. The strict
// comparison keeps the earlier camera on equal depths, and the result is null when no live camera
// is enabled.
Camera* Camera::main() {
  Camera* best = nullptr;
  for (Camera* c : Enabled()) {
    if (c->isDestroyed()) {
      continue;
    }
    if (c->m_IsMain) {
      return c;
    }
    if (best == nullptr || c->m_Depth < best->m_Depth) {
      best = c;
    }
  }
  return best;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  for (Camera* c : Enabled()) {
    if (!c->isDestroyed()) {
      out.push_back(c);
    }
  }
  // Stable, so cameras of equal depth stay in enabling order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->m_Depth < b->m_Depth; });
  return out;
}

void Camera::OnEnable() {
  Enabled().push_back(this);
}

void Camera::OnDisable() {
  std::erase(Enabled(), this);
}

void Camera::Reflect(Reflector& r) {
  r.Field("orthographic", m_Orthographic);
  r.Field("orthographicSize", m_OrthographicSize);
  // Goes through the setter, unlike the plain fields, so a value of 200 written here is clamped to
  // 179.
  r.Property(
      "fieldOfView", [this] { return m_FieldOfView; }, [this](float v) { setFieldOfView(v); });
  r.Field("nearClipPlane", m_Near);
  r.Field("farClipPlane", m_Far);
  r.Field("depth", m_Depth);
  r.Field("isMain", m_IsMain);
  r.Field("backgroundColor", m_Background);
  r.Field("rect", m_Viewport);
}

}  // namespace engine
