#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/context/context.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/graphic.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_pass.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

// Per engine context, like the objects in it.
struct EnabledCanvases {
  std::vector<Canvas*> items;
  // The UI pass's list of roots, kept so that a frame allocates nothing (a pass started from
  // inside another, through a callback, takes its own).
  std::vector<Canvas*> passRoots;
  bool inPass = false;
};

std::vector<Canvas*>& Enabled() {
  return HotState<EnabledCanvases>::Get().items;
}

std::uint64_t g_EnableCounter = 0;

bool Near(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
         std::fabs(a.z - b.z) < 1e-4f;
}

}  // namespace

void Canvas::setRenderMode(RenderMode mode) {
  m_RenderMode = mode;
  UpdateRootRect();
}

void Canvas::setWorldCamera(Camera* camera) {
  m_WorldCamera = camera;
  UpdateRootRect();
}

void Canvas::setPlaneDistance(float d) {
  m_PlaneDistance = d;
  UpdateRootRect();
}

const Canvas::OwnComponents& Canvas::own() const {
  const std::uint64_t generation = World::componentGeneration();
  if (m_Own.generation != generation) {
    m_Own.scaler = detail::FirstComponent<CanvasScaler>(sceneObject());
    m_Own.rect = detail::As<UIRect>(&transform());
    m_Own.generation = generation;
  }
  return m_Own;
}

float Canvas::scaleFactor() const {
  if (const CanvasScaler* scaler = own().scaler; scaler != nullptr && scaler->enabled()) {
    return scaler->scaleFactor();
  }
  return m_ScaleFactor;
}

void Canvas::setScaleFactor(float f) {
  m_ScaleFactor = f > 0.0f ? f : 1.0f;
  UpdateRootRect();
}

bool Canvas::isRootCanvas() const {
  for (const SceneObject* o = sceneObject().parentObject(); o != nullptr; o = o->parentObject()) {
    if (const Canvas* c = detail::FirstComponent<Canvas>(*o); c != nullptr && c->enabled()) {
      return false;
    }
  }
  return true;
}

Canvas* Canvas::rootCanvas() const {
  Canvas* root = const_cast<Canvas*>(this);
  for (const SceneObject* o = sceneObject().parentObject(); o != nullptr; o = o->parentObject()) {
    if (Canvas* c = detail::FirstComponent<Canvas>(*o); c != nullptr && c->enabled()) {
      root = c;
    }
  }
  return root;
}

const Camera* Canvas::eventCamera() const {
  switch (m_RenderMode) {
    case RenderMode::ScreenSpaceOverlay:
      return nullptr;
    case RenderMode::ScreenSpaceCamera:
      return m_WorldCamera.get();
    case RenderMode::WorldSpace:
      return m_WorldCamera ? m_WorldCamera.get() : Camera::main();
  }
  return nullptr;
}

UIRect* Canvas::rectTransform() const {
  return own().rect;
}

void Canvas::UpdateRootRect() {
  if (!isActiveAndEnabled() || m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) {
    return;
  }
  UIRect* rect = rectTransform();
  if (rect == nullptr) {
    return;
  }
  const float width = static_cast<float>(Application::screenWidth());
  const float height = static_cast<float>(Application::screenHeight());
  float scale = scaleFactor();
  if (!(scale > 0.0f)) {
    scale = 1.0f;
  }
  // Nothing changed since the last time: the same screen and scale, the rectangle as it was
  // left and its world placement not recomputed since. (A camera's canvas follows the camera,
  // so it is placed every time.)
  const bool followsCamera =
      m_RenderMode == RenderMode::ScreenSpaceCamera && m_WorldCamera.get() != nullptr;
  if (!followsCamera && m_Applied.valid && m_Applied.width == width && m_Applied.height == height &&
      m_Applied.scale == scale && rect->worldUnchangedSince(m_Applied.worldVersion) &&
      rect->anchorMin() == Vector2() && rect->anchorMax() == Vector2() &&
      rect->pivot() == Vector2(0.5f, 0.5f) &&
      rect->sizeDelta() == Vector2(width / scale, height / scale)) {
    return;
  }

  rect->setAnchorMin({0.0f, 0.0f});
  rect->setAnchorMax({0.0f, 0.0f});
  rect->setPivot({0.5f, 0.5f});
  rect->setSizeDelta({width / scale, height / scale});

  Vector3 position(width * 0.5f, height * 0.5f, 0.0f);
  Quaternion rotation = Quaternion::Identity();
  float worldScale = scale;
  const Camera* camera = m_WorldCamera.get();
  if (m_RenderMode == RenderMode::ScreenSpaceCamera && camera != nullptr) {
    const float distance =
        std::clamp(m_PlaneDistance, camera->nearClipPlane(), camera->farClipPlane());
    const float viewHeight =
        camera->orthographic()
            ? 2.0f * camera->orthographicSize()
            : 2.0f * distance * std::tan(camera->fieldOfView() * 0.5f * mathf::Deg2Rad);
    worldScale = viewHeight / (height / scale);
    position = camera->transform().position() + camera->transform().forward() * distance;
    rotation = camera->transform().rotation();
  }
  const Vector3 scale3(worldScale, worldScale, 1.0f);
  if (!Near(rect->lossyScale(), scale3)) {
    const Transform* parent = rect->parent();
    const Vector3 parentScale = parent != nullptr ? parent->lossyScale() : Vector3::One();
    rect->setLocalScale({worldScale / parentScale.x, worldScale / parentScale.y, 1.0f});
  }
  if (Quaternion::Angle(rect->rotation(), rotation) > 1e-3f) {
    rect->setRotation(rotation);
  }
  if (!Near(rect->position(), position)) {
    rect->setPosition(position);
  }
  m_Applied = {width, height, scale, rect->worldVersion(), true};
}

namespace {
void CollectGraphics(const SceneObject& object, std::vector<Graphic*>& out) {
  if (!object.activeInHierarchy()) {
    return;
  }
  for (const auto& c : object.components()) {
    if (c->isDestroyed()) {
      continue;
    }
    if (Graphic* g = detail::As<Graphic>(c.get())) {
      out.push_back(g);
    }
  }
  for (const auto& child : object.children()) {
    if (!child->isDestroyed()) {
      CollectGraphics(*child, out);
    }
  }
}
}  // namespace

std::vector<Graphic*> Canvas::GraphicsInDrawingOrder() const {
  std::vector<Graphic*> out;
  CollectGraphics(sceneObject(), out);
  return out;
}

void Canvas::OnCreate() {
  if (detail::As<UIRect>(&transform()) == nullptr) {
    sceneObject().SetTransformType<UIRect>();
  }
}

void Canvas::OnEnable() {
  UiPass::EnsureInstalled();
  m_EnableOrder = ++g_EnableCounter;
  Enabled().push_back(this);
  UpdateRootRect();
}

void Canvas::OnDisable() {
  std::erase(Enabled(), this);
}

void Canvas::CollectRootsInDrawingOrder(std::vector<Canvas*>& roots) {
  roots.clear();
  for (Canvas* c : Enabled()) {
    if (!c->isDestroyed() && c->isRootCanvas()) {
      roots.push_back(c);
    }
  }
  std::sort(roots.begin(), roots.end(), [](const Canvas* a, const Canvas* b) {
    if (a->m_SortingOrder != b->m_SortingOrder) {
      return a->m_SortingOrder < b->m_SortingOrder;
    }
    return a->m_EnableOrder < b->m_EnableOrder;
  });
}

std::vector<Canvas*> Canvas::RootCanvasesInDrawingOrder() {
  std::vector<Canvas*> roots;
  CollectRootsInDrawingOrder(roots);
  return roots;
}

void Canvas::ForceUpdateCanvases() {
  EnabledCanvases& state = HotState<EnabledCanvases>::Get();
  if (state.inPass) {
    for (Canvas* c : RootCanvasesInDrawingOrder()) {
      c->UpdateRootRect();
    }
  } else {
    state.inPass = true;
    CollectRootsInDrawingOrder(state.passRoots);
    for (Canvas* c : state.passRoots) {
      c->UpdateRootRect();
    }
    state.passRoots.clear();
    state.inPass = false;
  }
  const std::vector<LayoutGroup*>& groups = LayoutGroup::enabledGroups();
  for (std::size_t i = 0; i < groups.size(); ++i) {  // a fresh size: a check may add one
    groups[i]->CheckChildren();
  }
  LayoutRebuilder::RebuildPending();
  Graphic::RebuildEnabled();
}

void Canvas::Reflect(Reflector& r) {
  r.Field("renderMode", m_RenderMode);
  r.Field("worldCamera", m_WorldCamera);
  r.Field("planeDistance", m_PlaneDistance);
  r.Field("sortingOrder", m_SortingOrder);
  r.Property(
      "scaleFactor", [this] { return m_ScaleFactor; },
      [this](float f) { m_ScaleFactor = f > 0.0f ? f : 1.0f; });
}

}  // namespace engine
