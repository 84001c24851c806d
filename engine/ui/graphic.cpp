/*
 * Keeps the enabled graphics of each engine context in a list and rebuilds their meshes when
 * something they depend on has changed. Setters mark the graphic and the whole list dirty;
 * RebuildEnabled uses the shared mark and two generation counters to skip a pass, and Rebuild
 * makes a similar check for one graphic. Fades run apart from this: CrossFadeColor puts the
 * graphic in a second list, and AdvanceFades moves its tint without touching the mesh.
 */
#include "engine/ui/graphic.h"

#include <algorithm>

#include "engine/assets/asset_field.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/base/world.h"
#include "engine/context/context.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_pass.h"

namespace engine {
namespace {

// Per engine context, like the objects in it.
struct Graphics {
  std::vector<Graphic*> items;
  // Some graphic's vertices were marked dirty since the last pass over all of them.
  bool anyDirty = true;
  // The generations the last full pass saw: while they and anyDirty stand, every enabled
  // graphic's mesh is as it was and the pass has nothing to do.
  bool passed = false;
  std::uint64_t passRectGeneration = 0;
  std::uint64_t passHierarchyGeneration = 0;
};

Graphics& GraphicsState() {
  return HotState<Graphics>::Get();
}

std::vector<Graphic*>& Registry() {
  return GraphicsState().items;
}

// Per engine context, like the objects in it.
struct FadingGraphics {
  std::vector<Ref<Graphic>> items;
};

std::vector<Ref<Graphic>>& Fading() {
  return HotState<FadingGraphics>::Get().items;
}

}  // namespace

const std::vector<Graphic*>& Graphic::enabledGraphics() {
  return Registry();
}

const std::shared_ptr<Material>& Graphic::defaultMaterial() {
  static const std::shared_ptr<Material> material =
      std::make_shared<Material>("Default UI Material", "UI/Default");
  return material;
}

void Graphic::setColor(Color c) {
  if (c == m_Color) {
    return;
  }
  m_Color = c;
  SetVerticesDirty();
}

const std::shared_ptr<Material>& Graphic::material() const {
  return m_Material ? m_Material : defaultMaterial();
}

void Graphic::setMaterial(std::shared_ptr<Material> material) {
  m_Material = std::move(material);
}

// A disabled canvas is passed over and the search goes on upwards, so the result may lie beyond
// the closest canvas.
Canvas* Graphic::canvas() const {
  for (const SceneObject* o = &sceneObject(); o != nullptr; o = o->parentObject()) {
    if (Canvas* c = detail::FirstComponent<Canvas>(*o); c != nullptr && c->isActiveAndEnabled()) {
      return c;
    }
  }
  return nullptr;
}

// Both flags are needed: Rebuild looks at the graphic's own, and without the shared one the pass
// could return early.
void Graphic::SetVerticesDirty() {
  m_VerticesDirty = true;
  GraphicsState().anyDirty = true;
  UiPass::NoteWork();
}

bool Graphic::meshesUpToDate() {
  const Graphics& state = GraphicsState();
  return state.passed && !state.anyDirty &&
         UIRect::dimensionsGeneration() == state.passRectGeneration &&
         World::hierarchyGeneration() == state.passHierarchyGeneration;
}

void Graphic::RebuildEnabled() {
  Graphics& state = GraphicsState();
  if (meshesUpToDate()) {
    return;  // each graphic would find its mesh up to date
  }
  // Read before the loop: if a mesh build changes a rectangle or the hierarchy, the stored values
  // lag behind the live ones and the next pass runs.
  const std::uint64_t rectGeneration = UIRect::dimensionsGeneration();
  const std::uint64_t hierarchyGeneration = World::hierarchyGeneration();
  state.anyDirty = false;  // a graphic dirtied by the pass itself is taken next frame
  // A copy: a mesh build may enable or disable graphics.
  const std::vector<Graphic*> graphics = state.items;
  for (Graphic* g : graphics) {
    g->Rebuild();
  }
  state.passed = true;
  state.passRectGeneration = rectGeneration;
  state.passHierarchyGeneration = hierarchyGeneration;
}

void Graphic::SetLayoutDirty() {
  if (UIRect* rect = rectTransform()) {
    LayoutRebuilder::MarkLayoutForRebuild(*rect);
  }
}

void Graphic::SetAllDirty() {
  SetVerticesDirty();
  SetLayoutDirty();
}

// Matching generations end it without reading the rectangle; otherwise the size decides. If
// another object's resize moves the rectangle generation from 7 to 8 and this one is still 100 by
// 50, the new generation is stored and a clean mesh stays.
void Graphic::Rebuild() {
  const std::uint64_t rectGeneration = UIRect::dimensionsGeneration();
  const std::uint64_t hierarchyGeneration = World::hierarchyGeneration();
  if (!m_VerticesDirty && rectGeneration == m_SizeRectGeneration &&
      hierarchyGeneration == m_SizeHierarchyGeneration) {
    return;  // no rectangle changed and no object moved in the hierarchy: same size
  }
  const UIRect* rect = rectTransform();
  const Vector2 size = rect != nullptr ? rect->size() : Vector2{};
  m_SizeRectGeneration = rectGeneration;
  m_SizeHierarchyGeneration = hierarchyGeneration;
  if (!m_VerticesDirty && size == m_MeshSize) {
    return;
  }
  m_MeshSize = size;
  // Cleared before the build, so a graphic that marks itself dirty inside OnPopulateMesh keeps the
  // mark for the next Rebuild.
  m_VerticesDirty = false;
  m_Mesh.Clear();
  OnPopulateMesh(m_Mesh);
  ++m_MeshBuilds;
}

const VertexHelper& Graphic::mesh() {
  Rebuild();
  return m_Mesh;
}

void Graphic::OnPopulateMesh(VertexHelper& vh) {
  const UIRect* rect = rectTransform();
  if (rect == nullptr) {
    return;
  }
  const Rect r = rect->rect();
  // Corners run bottom left, top left, top right, bottom right. They carry the colour without the
  // tint, so a fade needs no rebuild.
  vh.AddQuad({UIVertex{{r.xMin(), r.yMin(), 0}, m_Color, {0, 0}},
              UIVertex{{r.xMin(), r.yMax(), 0}, m_Color, {0, 1}},
              UIVertex{{r.xMax(), r.yMax(), 0}, m_Color, {1, 1}},
              UIVertex{{r.xMax(), r.yMin(), 0}, m_Color, {1, 0}}});
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha) {
  if (!useAlpha) {
    target.a = m_Tint.a;
  }
  // The negated test also catches a NaN duration. Past this point the duration is above zero, as
  // the division in AdvanceFades needs.
  if (!(duration > 0.0f) || target == m_Tint) {
    m_Tint = target;
    m_Fading = false;
    return;
  }
  // A fade begun during another starts from the tint reached so far, so the colour does not jump.
  m_FadeFrom = m_Tint;
  m_FadeTo = target;
  m_FadeDuration = duration;
  m_FadeElapsed = 0.0f;
  m_FadeUnscaled = ignoreTimeScale;
  if (!m_Fading) {
    m_Fading = true;
    Fading().emplace_back(this);
  }
  UiPass::NoteWork();
  UiPass::EnsureInstalled();
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
  Color target = m_Tint;
  target.a = alpha;
  CrossFadeColor(target, duration, ignoreTimeScale, true);
}

bool Graphic::anyFading() {
  return !Fading().empty();
}

void Graphic::AdvanceFades(float deltaTime, float unscaledDeltaTime) {
  auto& fading = Fading();
  for (std::size_t i = 0; i < fading.size();) {
    Graphic* g = fading[i].get();
    if (g == nullptr || !g->m_Fading) {
      // The last entry takes the removed one's place and i stays, so the moved entry is still
      // handled in this call.
      fading[i] = fading.back();
      fading.pop_back();
      continue;
    }
    g->m_FadeElapsed += g->m_FadeUnscaled ? unscaledDeltaTime : deltaTime;
    // With 0.5 s elapsed of 2 s, t is 0.25; the clamp stops a long frame from overshooting the
    // target.
    const float t = mathf::Clamp01(g->m_FadeElapsed / g->m_FadeDuration);
    g->m_Tint = Color::Lerp(g->m_FadeFrom, g->m_FadeTo, t);
    if (t >= 1.0f) {
      g->m_Fading = false;
      fading[i] = fading.back();
      fading.pop_back();
      continue;
    }
    ++i;
  }
}

float Graphic::inheritedAlpha() const {
  return CanvasGroup::InheritedAlpha(sceneObject());
}

Color Graphic::drawColor() const {
  Color c = m_Color * m_Tint;
  c.a *= inheritedAlpha();
  return c;
}

bool Graphic::Raycast(Vector2 screenPoint, const Camera* eventCamera) const {
  if (!m_RaycastTarget || !isActiveAndEnabled()) {
    return false;
  }
  const UIRect* rect = rectTransform();
  if (rect == nullptr || !rect->ContainsScreenPoint(screenPoint, eventCamera)) {
    return false;
  }
  if (!CanvasGroup::AllowsRaycasts(sceneObject())) {
    return false;
  }
  for (const SceneObject* o = &sceneObject(); o != nullptr; o = o->parentObject()) {
    for (const auto& c : o->components()) {
      const auto* filter = detail::As<RaycastFilter>(c.get());
      if (filter != nullptr && !c->isDestroyed() && c->isActiveAndEnabled() &&
          !filter->IsRaycastLocationValid(screenPoint, eventCamera)) {
        return false;
      }
    }
    // Nothing above the root canvas has a say.
    if (const Canvas* c = detail::FirstComponent<Canvas>(*o); c != nullptr && c->isRootCanvas()) {
      // The break follows the component loop, so filters on the root canvas's own object still
      // count.
      break;
    }
  }
  return true;
}

void Graphic::OnEnable() {
  UiPass::EnsureInstalled();
  m_RegistryIndex = Registry().size();
  Registry().push_back(this);
  SetAllDirty();
}

void Graphic::OnDisable() {
  auto& graphics = Registry();
  // Removal needs no search, and the order of the list is not kept. With A, B, C enabled,
  // disabling A moves C to position 0 and rewrites C's index; with a stale index C could not be
  // removed later.
  if (m_RegistryIndex < graphics.size() && graphics[m_RegistryIndex] == this) {
    graphics[m_RegistryIndex] = graphics.back();
    graphics[m_RegistryIndex]->m_RegistryIndex = m_RegistryIndex;
    graphics.pop_back();
  }
  SetLayoutDirty();
}

void Graphic::OnRectDimensionsChanged() {
  SetVerticesDirty();
}

void Graphic::Reflect(Reflector& r) {
  // Goes through the setter so that a loaded colour marks the mesh dirty; the two fields below do
  // not enter the default mesh.
  r.Property(
      "color", [this] { return m_Color; }, [this](Color c) { setColor(c); });
  r.Field("raycastTarget", m_RaycastTarget);
  r.Field("material", m_Material);
}

}  // namespace engine
