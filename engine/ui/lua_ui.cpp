// The UI classes for scripts. Objects cross as handles (engine objects), the events as
// UIEventRef values, and enumerations as numbers in tables named after them.
#include "engine/ui/lua_ui.h"

#include <optional>
#include <string>
#include <vector>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"

namespace engine {

// Declared before the unnamed namespace opens: inside it the name would get internal linkage, and
// the call in BindUi would not reach the definition in the other source file.
void BindUiWidgets(LuaEnv& env);  // lua_ui_widgets.cpp

namespace {

// ---- events ----------------------------------------------------------------------------------

template <class E>
int AddListener(const UIEventRef<E>& e, typename E::Listener listener) {
  // Checked before the event is looked up, so a missing function is reported as such even when the
  // owner is already gone. The id returned below is what RemoveListener takes, so a script that
  // wants to unsubscribe has to keep it.
  if (!listener) {
    throw std::invalid_argument("AddListener needs a function");
  }
  return e.get().AddListener(std::move(listener));
}
// Like the other helpers here, it resolves the owner through e.get() on each call and holds no
// event pointer in between; with the owner destroyed it throws ObjectDestroyedError instead of
// returning false.
template <class E>
bool RemoveListener(const UIEventRef<E>& e, int id) {
  return e.get().RemoveListener(id);
}
template <class E>
void RemoveAllListeners(const UIEventRef<E>& e) {
  e.get().RemoveAllListeners();
}
template <class E>
int PersistentCount(const UIEventRef<E>& e) {
  return e.get().persistentListenerCount();
}
template <class E>
int RuntimeCount(const UIEventRef<E>& e) {
  return e.get().runtimeListenerCount();
}
// There is one invoker per event type because the argument lists differ: nothing here, a float and
// a Vector2 in the two below. BindEvent takes the matching one as a template argument.
void InvokeEvent(const UIEventRef<UIEvent>& e) {
  e.get().Invoke();
}
void InvokeFloatEvent(const UIEventRef<FloatUIEvent>& e, float v) {
  e.get().Invoke(v);
}
void InvokeVector2Event(const UIEventRef<Vector2UIEvent>& e, Vector2 v) {
  e.get().Invoke(v);
}

// `Invoke` is an `auto` parameter so that invokers of different signatures fit the same template.
// The `.template` in the chain is needed because the builder's type depends on E; without it the
// `<` after Method would be read as less-than.
template <class E, auto Invoke>
void BindEvent(LuaEnv& env, const char* name) {
  Class<UIEventRef<E>>(env, "engine", name)
      .Value()
      .template Method<&AddListener<E>>("AddListener", {"listener(value)"})
      .template Method<&RemoveListener<E>>("RemoveListener", {"id"})
      .template Method<&RemoveAllListeners<E>>("RemoveAllListeners")
      .template Method<Invoke>("Invoke")
      .template Property<&PersistentCount<E>>("persistentListenerCount")
      .template Property<&RuntimeCount<E>>("runtimeListenerCount");
}

// ---- rectangles --------------------------------------------------------------------------------

std::vector<Vector3> WorldCorners(const UIRect& r) {
  // The corners keep the order in which worldCorners gives them.
  const auto c = r.worldCorners();
  return {c.begin(), c.end()};
}
// Folds the bool result and the out parameter into one optional, so a script never sees the
// untouched `local` of a failed conversion as if it were a point.
std::optional<Vector2> ScreenPointToLocalPoint(const UIRect& r, Vector2 screen,
                                               const Camera* camera) {
  Vector2 local;
  if (!r.ScreenPointToLocalPoint(screen, camera, local)) {
    return std::nullopt;
  }
  return local;
}
bool ContainsScreenPoint(const UIRect& r, Vector2 screen, const Camera* camera) {
  return r.ContainsScreenPoint(screen, camera);
}
Vector2 WorldToScreenPoint(const Camera* camera, Vector3 world) {
  return UIRect::WorldToScreenPoint(camera, world);
}

}  // namespace

void BindUi(LuaEnv& env) {
  BindEvent<UIEvent, &InvokeEvent>(env, "UIEvent");
  BindEvent<FloatUIEvent, &InvokeFloatEvent>(env, "FloatUIEvent");
  BindEvent<Vector2UIEvent, &InvokeVector2Event>(env, "Vector2UIEvent");

  // The builder is kept in a variable because Axis and Edge are nested in the class: scripts reach
  // them as engine.UIRect.Axis and engine.UIRect.Edge, not as engine.Axis.
  auto rect = ObjectClass<UIRect, Transform>(env, "UIRect");
  BindEnumNames<UIRect::Axis>(rect, "Axis");
  // BindEnumNames gives the class builder back, and the whole property chain hangs on this call.
  // If the Edge line is moved or removed, the chain has to be attached to `rect` again. Properties
  // with a single accessor, such as rect, size and worldCenter, have no setter for scripts.
  BindEnumNames<UIRect::Edge>(rect, "Edge")
      .Property<&UIRect::anchorMin, &UIRect::setAnchorMin>("anchorMin")
      .Property<&UIRect::anchorMax, &UIRect::setAnchorMax>("anchorMax")
      .Property<&UIRect::pivot, &UIRect::setPivot>("pivot")
      .Property<&UIRect::sizeDelta, &UIRect::setSizeDelta>("sizeDelta")
      .Property<&UIRect::anchoredPosition, &UIRect::setAnchoredPosition>("anchoredPosition")
      .Property<&UIRect::anchoredPosition3D, &UIRect::setAnchoredPosition3D>("anchoredPosition3D")
      .Property<&UIRect::offsetMin, &UIRect::setOffsetMin>("offsetMin")
      .Property<&UIRect::offsetMax, &UIRect::setOffsetMax>("offsetMax")
      .Property<&UIRect::rect>("rect")
      .Property<&UIRect::size>("size")
      .Property<&UIRect::worldCenter>("worldCenter")
      .Method<&WorldCorners>("GetWorldCorners")
      .Method<&UIRect::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors", {"axis", "size"})
      .Method<&UIRect::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge",
                                                      {"edge", "inset", "size"})
      .Method<&ScreenPointToLocalPoint>("ScreenPointToLocalPoint", {"screenPoint", "camera"})
      .Method<&ContainsScreenPoint>("ContainsScreenPoint", {"screenPoint", "camera"})
      .Static<&WorldToScreenPoint>("WorldToScreenPoint", {"camera", "worldPoint"});

  // A free enumeration, so it is put straight into the engine table, unlike the two nested ones
  // above.
  BindEnumNames<RenderMode>(env, "engine", "RenderMode");
  ObjectClass<Canvas, Component>(env, "Canvas")
      .Property<&Canvas::renderMode, &Canvas::setRenderMode>("renderMode")
      .Property<&Canvas::worldCamera, &Canvas::setWorldCamera>("worldCamera")
      .Property<&Canvas::planeDistance, &Canvas::setPlaneDistance>("planeDistance")
      .Property<&Canvas::sortingOrder, &Canvas::setSortingOrder>("sortingOrder")
      .Property<&Canvas::scaleFactor, &Canvas::setScaleFactor>("scaleFactor")
      .Property<&Canvas::isRootCanvas>("isRootCanvas")
      .Property<&Canvas::rootCanvas>("rootCanvas")
      .Static<&Canvas::ForceUpdateCanvases>("ForceUpdateCanvases");

  // The scaleFactor of the scaler is bound without a setter, while the one of Canvas above has
  // both accessors.
  ObjectClass<CanvasScaler, Component>(env, "CanvasScaler")
      .Property<&CanvasScaler::referenceResolution, &CanvasScaler::setReferenceResolution>(
          "referenceResolution")
      .Property<&CanvasScaler::matchWidthOrHeight, &CanvasScaler::setMatchWidthOrHeight>(
          "matchWidthOrHeight")
      .Property<&CanvasScaler::scaleFactor>("scaleFactor");

  ObjectClass<CanvasGroup, Component>(env, "CanvasGroup")
      .Property<&CanvasGroup::alpha, &CanvasGroup::setAlpha>("alpha")
      .Property<&CanvasGroup::interactable, &CanvasGroup::setInteractable>("interactable")
      .Property<&CanvasGroup::blocksRaycasts, &CanvasGroup::setBlocksRaycasts>("blocksRaycasts")
      .Property<&CanvasGroup::ignoreParentGroups, &CanvasGroup::setIgnoreParentGroups>(
          "ignoreParentGroups");

  // Comes after the event classes at the top, because the onClick and onValueChanged properties
  // registered there hand out UIEventRef values of those types.
  BindUiWidgets(env);
}

}  // namespace engine
