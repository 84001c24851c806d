/*
 * Sizes and places the rectangles of root canvases to fill the screen or a camera's view, and
 * keeps the enabled canvases from which the roots are collected and sorted. Setters and enabling
 * bump a counter that, with the world's hierarchy and component generations, forms a key; while
 * the key stands, the collected roots are reused. UpdateRootRects places each root, then records
 * whether another pass would find anything to do, so an unchanged frame can return early.
 * ForceUpdateCanvases runs that pass first, then layout, then graphics.
 */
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

// The counters a set of root canvases was collected under: while they stand, no canvas was
// enabled, disabled or re-sorted, no object changed parent and no component came or went.
struct RootsKey {
  std::uint64_t inputs = 0;
  std::uint64_t hierarchy = 0;
  std::uint64_t components = 0;
  friend bool operator==(const RootsKey&, const RootsKey&) = default;
};

// A root rectangle as the last root pass left it in place.
struct SettledRect {
  // Not owned; RootRectsSettled follows this pointer only after the key has matched.
  const UIRect* rect;
  std::uint64_t worldVersion;
};

// Per engine context, like the objects in it.
struct EnabledCanvases {
  std::vector<Canvas*> items;
  // Bumped by Canvas::NoteRootInputsChanged.
  std::uint64_t rootInputs = 0;
  // The UI pass's roots in drawing order, kept from frame to frame while `rootsKey` stands (a
  // pass started from inside another, through a callback, takes its own list).
  std::vector<Canvas*> passRoots;
  RootsKey rootsKey;
  bool rootsValid = false;
  // After the last root pass every root rectangle was current: while the counters, the screen
  // and each placed rectangle's world version stand, the next pass would change nothing.
  bool settled = false;
  int settledWidth = 0;
  int settledHeight = 0;
  std::uint64_t settledDimensions = 0;
  std::vector<SettledRect> settledRects;
  // True while passRoots is being walked, when a nested pass must not refill it.
  bool inPass = false;
};

EnabledCanvases& Canvases() {
  return HotState<EnabledCanvases>::Get();
}

std::vector<Canvas*>& Enabled() {
  return Canvases().items;
}

RootsKey CurrentRootsKey() {
  return {Canvases().rootInputs, World::hierarchyGeneration(), World::componentGeneration()};
}

// One counter for all contexts, unlike the state above; only the order of its values matters.
std::uint64_t g_EnableCounter = 0;

// Within 0.0001 on each axis, so that rounding alone does not make UpdateRootRect write the
// transform again.
bool Near(Vector3 a, Vector3 b) {
  return std::fabs(a.x - b.x) < 1e-4f && std::fabs(a.y - b.y) < 1e-4f &&
         std::fabs(a.z - b.z) < 1e-4f;
}

}  // namespace

void Canvas::NoteRootInputsChanged() {
  // Changes the key, which both unsettles the last pass and makes the next one collect the roots
  // again.
  ++Canvases().rootInputs;
}

void Canvas::setRenderMode(RenderMode mode) {
  m_RenderMode = mode;
  NoteRootInputsChanged();
  UpdateRootRect();
}

void Canvas::setWorldCamera(Camera* camera) {
  m_WorldCamera = camera;
  NoteRootInputsChanged();
  UpdateRootRect();
}

void Canvas::setPlaneDistance(float d) {
  m_PlaneDistance = d;
  NoteRootInputsChanged();
  UpdateRootRect();
}

void Canvas::setSortingOrder(int order) {
  m_SortingOrder = order;
  // The order decides only where the canvas sorts among the roots, so the rectangle is left alone.
  NoteRootInputsChanged();
}

const Canvas::OwnComponents& Canvas::own() const {
  const std::uint64_t generation = World::componentGeneration();
  // The lookups are repeated only when the component generation has moved. `rect` is null while
  // the transform is not a UIRect.
  if (m_Own.generation != generation) {
    m_Own.scaler = detail::FirstComponent<CanvasScaler>(sceneObject());
    m_Own.rect = detail::As<UIRect>(&transform());
    m_Own.generation = generation;
  }
  return m_Own;
}

float Canvas::scaleFactor() const {
  // An enabled scaler overrides the canvas's own factor. Whether it is enabled is asked on each
  // call, not cached.
  if (const CanvasScaler* scaler = own().scaler; scaler != nullptr && scaler->enabled()) {
    return scaler->scaleFactor();
  }
  return m_ScaleFactor;
}

void Canvas::setScaleFactor(float f) {
  // Zero, negative and NaN factors all fail the comparison and become 1.
  m_ScaleFactor = f > 0.0f ? f : 1.0f;
  NoteRootInputsChanged();
  UpdateRootRect();
}

bool Canvas::isRootCanvas() const {
  for (const SceneObject* o = sceneObject().parentObject(); o != nullptr; o = o->parentObject()) {
    // Only an enabled canvas above makes this one nested; the walk passes over disabled ones.
    if (const Canvas* c = detail::FirstComponent<Canvas>(*o); c != nullptr && c->enabled()) {
      return false;
    }
  }
  return true;
}

Canvas* Canvas::rootCanvas() const {
  // The walk does not stop at the first canvas found, so the outermost enabled one wins, or this
  // canvas if there is none above.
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
      // May be null too; UpdateRootRect then places the canvas as it does an overlay.
      return m_WorldCamera.get();
    case RenderMode::WorldSpace:
      return m_WorldCamera ? m_WorldCamera.get() : Camera::main();
  }
  return nullptr;
}

UIRect* Canvas::rectTransform() const {
  return own().rect;
}

// Fills `target` with what the rectangle should be fitted to. Returns false for canvases that are
// not placed here: inactive, world-space or nested ones, and those without a UIRect.
bool Canvas::RootTargetNow(RootRectTarget& target) const {
  if (!isActiveAndEnabled() || m_RenderMode == RenderMode::WorldSpace || !isRootCanvas()) {
    return false;
  }
  target.rect = rectTransform();
  if (target.rect == nullptr) {
    return false;
  }
  target.width = static_cast<float>(Application::screenWidth());
  target.height = static_cast<float>(Application::screenHeight());
  target.scale = scaleFactor();
  // Written as a negation so that NaN is caught as well; the scale is a divisor later.
  if (!(target.scale > 0.0f)) {
    target.scale = 1.0f;
  }
  return true;
}

bool Canvas::RootRectIsCurrent(const RootRectTarget& t) const {
  // The same screen and scale, the rectangle as it was left and its world placement not
  // recomputed since. (A camera's canvas follows the camera, so it is placed every time.)
  const bool followsCamera =
      m_RenderMode == RenderMode::ScreenSpaceCamera && m_WorldCamera.get() != nullptr;
  const UIRect& rect = *t.rect;
  // Anchors, pivot and size are compared as well as the recorded values, so a change made to them
  // elsewhere brings a new placement. Exact comparison works for the size because UpdateRootRect
  // sets it with the same division.
  return !followsCamera && m_Applied.valid && m_Applied.width == t.width &&
         m_Applied.height == t.height && m_Applied.scale == t.scale &&
         rect.worldUnchangedSince(m_Applied.worldVersion) && rect.anchorMin() == Vector2() &&
         rect.anchorMax() == Vector2() && rect.pivot() == Vector2(0.5f, 0.5f) &&
         rect.sizeDelta() == Vector2(t.width / t.scale, t.height / t.scale);
}

void Canvas::UpdateRootRect() {
  RootRectTarget target;
  if (!RootTargetNow(target) || RootRectIsCurrent(target)) {
    return;
  }
  UIRect* rect = target.rect;
  const float width = target.width;
  const float height = target.height;
  const float scale = target.scale;

  // With both anchors at one point, the size delta is the full size. A 1920 by 1080 screen at
  // scale 2 gives 960 by 540 units, which the scale of 2 stretches back over the screen, centred
  // at (960, 540).
  rect->setAnchorMin({0.0f, 0.0f});
  rect->setAnchorMax({0.0f, 0.0f});
  rect->setPivot({0.5f, 0.5f});
  rect->setSizeDelta({width / scale, height / scale});

  Vector3 position(width * 0.5f, height * 0.5f, 0.0f);
  Quaternion rotation = Quaternion::Identity();
  float worldScale = scale;
  const Camera* camera = m_WorldCamera.get();
  if (m_RenderMode == RenderMode::ScreenSpaceCamera && camera != nullptr) {
    // The plane is kept between the clip planes, as the camera would not draw it outside them.
    const float distance =
        std::clamp(m_PlaneDistance, camera->nearClipPlane(), camera->farClipPlane());
    // The height the camera sees at that distance. An orthographic size of 5 gives 10 world units;
    // on a 1080-pixel screen at scale 2 the canvas is 540 units high, so worldScale is 10 / 540,
    // about 0.0185.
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
    // The local scale is multiplied by the parent's, so that is divided out: a world scale of 2
    // under a parent scaled by 4 needs 0.5.
    rect->setLocalScale({worldScale / parentScale.x, worldScale / parentScale.y, 1.0f});
  }
  if (Quaternion::Angle(rect->rotation(), rotation) > 1e-3f) {
    rect->setRotation(rotation);
  }
  if (!Near(rect->position(), position)) {
    rect->setPosition(position);
  }
  // Recorded after all the writes, so the version includes this placement's own changes; taken
  // earlier, it would make the rectangle look moved at the next check.
  m_Applied = {width, height, scale, rect->worldVersion(), true};
}

namespace {
// Appends an object's own graphics before those of its children, in child order, so later entries
// draw over earlier ones. An inactive object cuts off its whole subtree.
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
  // Without a UIRect, RootTargetNow would refuse the canvas and it would never be placed.
  if (detail::As<UIRect>(&transform()) == nullptr) {
    sceneObject().SetTransformType<UIRect>();
  }
}

void Canvas::OnEnable() {
  UiPass::EnsureInstalled();
  // A new number at each enabling, so a canvas switched off and on again sorts behind the others
  // of its sorting order and draws over them.
  m_EnableOrder = ++g_EnableCounter;
  Enabled().push_back(this);
  NoteRootInputsChanged();
  UpdateRootRect();
}

void Canvas::OnDisable() {
  std::erase(Enabled(), this);
  // Leaving the list is not enough: passRoots may still hold this pointer, and the changed key
  // makes the next pass collect afresh.
  NoteRootInputsChanged();
}

void Canvas::CollectRootsInDrawingOrder(std::vector<Canvas*>& roots) {
  roots.clear();
  for (Canvas* c : Enabled()) {
    if (!c->isDestroyed() && c->isRootCanvas()) {
      roots.push_back(c);
    }
  }
  // Lower orders come first and are drawn first. Enable numbers differ between canvases, so ties
  // are settled the same way each time although std::sort is not stable.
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

bool Canvas::RootRectsSettled() {
  const EnabledCanvases& state = Canvases();
  // The cheap comparisons come first; the rectangles are walked only when all of them hold.
  if (!state.settled || !state.rootsValid || CurrentRootsKey() != state.rootsKey ||
      World::hasPendingDestroys() || Application::screenWidth() != state.settledWidth ||
      Application::screenHeight() != state.settledHeight ||
      UIRect::dimensionsGeneration() != state.settledDimensions) {
    return false;
  }
  // The key stands, so every canvas and rectangle in these lists is still there.
  for (const SettledRect& r : state.settledRects) {
    if (!r.rect->worldUnchangedSince(r.worldVersion)) {
      return false;
    }
  }
  return true;
}

void Canvas::UpdateRootRects() {
  EnabledCanvases& state = Canvases();
  // A pass started from inside another works on its own list and leaves the shared state to the
  // outer one.
  if (state.inPass) {
    for (Canvas* c : RootCanvasesInDrawingOrder()) {
      c->UpdateRootRect();
    }
    return;
  }
  if (RootRectsSettled()) {
    return;
  }
  state.settled = false;
  // A canvas on its way out drops out of the roots at once, so a pending destroy means a fresh
  // collection too.
  const RootsKey key = CurrentRootsKey();
  if (!state.rootsValid || key != state.rootsKey || World::hasPendingDestroys()) {
    state.rootsValid = false;
    CollectRootsInDrawingOrder(state.passRoots);
    // The key was read before collecting, so any change since then shows as a mismatch after the
    // pass.
    state.rootsKey = key;
    state.rootsValid = true;
  }
  state.inPass = true;
  for (std::size_t i = 0; i < state.passRoots.size(); ++i) {
    state.passRoots[i]->UpdateRootRect();
  }
  state.inPass = false;
  if (CurrentRootsKey() != state.rootsKey) {
    state.rootsValid = false;  // the pass itself changed what the roots are
    return;
  }
  // Settled only when each root would find nothing to do if asked again now.
  state.settledRects.clear();
  for (const Canvas* c : state.passRoots) {
    RootRectTarget target;
    // A world-space root has nothing to place and so does not keep the pass from settling.
    if (!c->RootTargetNow(target)) {
      continue;
    }
    if (!c->RootRectIsCurrent(target)) {
      // A canvas that follows a camera always ends here, so `settled` stays false and every pass
      // places it again. The partly filled list is not read while `settled` is false.
      return;
    }
    state.settledRects.push_back({target.rect, c->m_Applied.worldVersion});
  }
  state.settledWidth = Application::screenWidth();
  state.settledHeight = Application::screenHeight();
  state.settledDimensions = UIRect::dimensionsGeneration();
  state.settled = true;
}

void Canvas::ForceUpdateCanvases() {
  // Root sizes come first because layout inside them depends on them, and graphics are rebuilt
  // last, from the finished layout.
  UpdateRootRects();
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
  // Reads the canvas's own factor, not scaleFactor(), so a scaler's value is not taken for it.
  // Writing bumps the counter without placing the rectangle; the next pass does that.
  r.Property(
      "scaleFactor", [this] { return m_ScaleFactor; },
      [this](float f) {
        m_ScaleFactor = f > 0.0f ? f : 1.0f;
        NoteRootInputsChanged();
      });
}

}  // namespace engine
