/*
 * Keeps the interaction state of a UI control and shows it as a tint, a swapped sprite or a
 * trigger name. Pointer and selection events only set flags; currentSelectionState reduces those
 * flags to one state, and DoStateTransition applies its look to the target graphic. Setters and
 * events take the same path through EvaluateAndTransitionToSelectionState, which does nothing
 * while the control is inactive. OnEnable therefore applies the current state afresh, and
 * OnDisable clears the flags and the look.
 */
#include "engine/ui/selectable.h"

#include "engine/assets/asset_field.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_cast.h"

namespace engine {

void ColorBlock::Reflect(Reflector& r) {
  r.Field("normalColor", normalColor);
  r.Field("highlightedColor", highlightedColor);
  r.Field("pressedColor", pressedColor);
  r.Field("selectedColor", selectedColor);
  r.Field("disabledColor", disabledColor);
  r.Field("colorMultiplier", colorMultiplier);
  r.Field("fadeDuration", fadeDuration);
}

void SpriteState::Reflect(Reflector& r) {
  r.Field("highlightedSprite", highlightedSprite);
  r.Field("pressedSprite", pressedSprite);
  r.Field("selectedSprite", selectedSprite);
  r.Field("disabledSprite", disabledSprite);
}

void AnimationTriggers::Reflect(Reflector& r) {
  r.Field("normalTrigger", normalTrigger);
  r.Field("highlightedTrigger", highlightedTrigger);
  r.Field("pressedTrigger", pressedTrigger);
  r.Field("selectedTrigger", selectedTrigger);
  r.Field("disabledTrigger", disabledTrigger);
}

void Selectable::setInteractable(bool v) {
  if (v == m_Interactable) {
    return;
  }
  m_Interactable = v;
  // A control that can no longer be used must not stay selected, but a selection held by another
  // object is left alone. The flag is already stored here, so any evaluation from now on gives
  // Disabled.
  if (!v) {
    if (EventSystem* es = EventSystem::current();
        es != nullptr && es->currentSelectedObject() == &sceneObject()) {
      es->SetSelectedObject(nullptr);
    }
  }
  EvaluateAndTransitionToSelectionState();
}

// The group part is a cached answer, refreshed in OnEnable and OnCanvasGroupChanged, so asking
// does not query the groups.
bool Selectable::IsInteractable() const {
  return m_Interactable && m_GroupsAllow;
}

void Selectable::setTransition(Transition t) {
  m_Transition = t;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::setColors(const ColorBlock& c) {
  m_Colors = c;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::setSpriteState(const SpriteState& s) {
  m_SpriteState = s;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::setTargetGraphic(Graphic* g) {
  m_TargetGraphic = g;
  EvaluateAndTransitionToSelectionState();
}

Graphic* Selectable::targetGraphic() const {
  return m_TargetGraphic.get();
}

Image* Selectable::image() const {
  return detail::As<Image>(m_TargetGraphic.get());
}

// The order of the tests is the priority when several flags are set. While the left button is held
// on a selected control it is Pressed; after the release it is Selected, even with the pointer
// still inside, because selection is tested before hovering.
SelectionState Selectable::currentSelectionState() const {
  if (!IsInteractable()) {
    return SelectionState::Disabled;
  }
  if (m_PointerDown) {
    return SelectionState::Pressed;
  }
  if (m_HasSelection) {
    return SelectionState::Selected;
  }
  if (m_PointerInside) {
    return SelectionState::Highlighted;
  }
  return SelectionState::Normal;
}

void Selectable::Select() {
  if (EventSystem* es = EventSystem::current()) {
    es->SetSelectedObject(&sceneObject());
  }
}

void Selectable::EvaluateAndTransitionToSelectionState() {
  if (!IsActive()) {
    return;
  }
  DoStateTransition(currentSelectionState(), false);
}

void Selectable::DoStateTransition(SelectionState state, bool instant) {
  if (!sceneObject().activeInHierarchy()) {
    return;
  }
  Color tint = m_Colors.normalColor;
  // Stays null for the Normal state, so a sprite swap back to Normal clears the override.
  std::shared_ptr<Sprite> sprite;
  const std::string* trigger = &m_Triggers.normalTrigger;
  switch (state) {
    case SelectionState::Normal:
      break;
    case SelectionState::Highlighted:
      tint = m_Colors.highlightedColor;
      sprite = m_SpriteState.highlightedSprite;
      trigger = &m_Triggers.highlightedTrigger;
      break;
    case SelectionState::Pressed:
      tint = m_Colors.pressedColor;
      sprite = m_SpriteState.pressedSprite;
      trigger = &m_Triggers.pressedTrigger;
      break;
    case SelectionState::Selected:
      tint = m_Colors.selectedColor;
      sprite = m_SpriteState.selectedSprite;
      trigger = &m_Triggers.selectedTrigger;
      break;
    case SelectionState::Disabled:
      tint = m_Colors.disabledColor;
      sprite = m_SpriteState.disabledSprite;
      trigger = &m_Triggers.disabledTrigger;
      break;
  }
  switch (m_Transition) {
    case Transition::None:
      break;
    case Transition::ColorTint:
      StartColorTween(tint * m_Colors.colorMultiplier, instant);
      break;
    case Transition::SpriteSwap:
      DoSpriteSwap(sprite);
      break;
    case Transition::Animation:
      // Only the name of the trigger is recorded; this method starts no animation itself.
      m_LastTrigger = *trigger;
      break;
  }
}

void Selectable::StartColorTween(Color target, bool instant) {
  if (Graphic* g = m_TargetGraphic.get()) {
    g->CrossFadeColor(target, instant ? 0.0f : m_Colors.fadeDuration, true, true);
  }
}

void Selectable::DoSpriteSwap(const std::shared_ptr<Sprite>& sprite) {
  // A target graphic that is not an Image gives null here, and the swap does nothing.
  if (Image* img = image()) {
    img->setOverrideSprite(sprite);
  }
}

void Selectable::OnPointerDown(PointerEvent& e) {
  if (e.button != PointerButton::Left) {
    return;
  }
  if (IsInteractable()) {
    Select();
  }
  // Recorded even when the control is not interactable. Disabled outranks it for now, but a
  // control enabled while the button is still held shows as Pressed.
  m_PointerDown = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerUp(PointerEvent& e) {
  if (e.button != PointerButton::Left) {
    return;
  }
  m_PointerDown = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerEnter(PointerEvent&) {
  m_PointerInside = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnPointerExit(PointerEvent&) {
  m_PointerInside = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnSelect(UIEventData&) {
  m_HasSelection = true;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnDeselect(UIEventData&) {
  m_HasSelection = false;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnCanvasGroupChanged() {
  const bool allow = CanvasGroup::AllowsInteraction(sceneObject());
  // Without a change in the answer no transition runs, so unrelated group changes do not start the
  // fade again.
  if (allow == m_GroupsAllow) {
    return;
  }
  m_GroupsAllow = allow;
  EvaluateAndTransitionToSelectionState();
}

void Selectable::OnCreate() {
  // Fills the target from the same object only if none is set yet, so an assigned graphic is kept.
  if (!m_TargetGraphic) {
    m_TargetGraphic = sceneObject().GetComponent<Graphic>();
  }
}

// Group permission and selection may have changed while the control was disabled, so both are read
// again before the state is worked out. The transition is instant, so the control appears in its
// state without a fade.
void Selectable::OnEnable() {
  m_GroupsAllow = CanvasGroup::AllowsInteraction(sceneObject());
  if (EventSystem* es = EventSystem::current()) {
    m_HasSelection = es->currentSelectedObject() == &sceneObject();
  }
  DoStateTransition(currentSelectionState(), true);
}

// The flags are cleared here because a release or exit may not arrive while disabled, and a stale
// one would show on the next enable. The look is reset directly, with a white tint and no override
// sprite, whichever transition is chosen.
void Selectable::OnDisable() {
  m_PointerInside = false;
  m_PointerDown = false;
  m_HasSelection = false;
  if (Graphic* g = m_TargetGraphic.get()) {
    g->CrossFadeColor(Color::White(), 0.0f, true, true);
  }
  DoSpriteSwap(nullptr);
  m_LastTrigger = m_Triggers.normalTrigger;
}

// Binds the members directly and, unlike the setters, runs no transition.
void Selectable::Reflect(Reflector& r) {
  r.Field("interactable", m_Interactable);
  r.Field("transition", m_Transition);
  r.Field("colors", m_Colors);
  r.Field("spriteState", m_SpriteState);
  r.Field("animationTriggers", m_Triggers);
  r.Field("targetGraphic", m_TargetGraphic);
}

}  // namespace engine
