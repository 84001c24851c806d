/*
 * Runs the click event for left clicks and submits, both through Press, and follows a submit with
 * a timed pressed look in a routine.
 */
#include "engine/ui/button.h"

#include "engine/base/reflector.h"
#include "engine/loop/time.h"

namespace engine {

void Button::Press() {
  if (!IsActive() || !IsInteractable()) {
    return;
  }
  m_OnClick.Invoke();
}

void Button::OnPointerClick(PointerEvent& e) {
  if (e.button != PointerButton::Left) {
    return;
  }
  Press();
}

void Button::OnSubmit(UIEventData&) {
  Press();
  // Asked again because a click callback may have disabled the button.
  if (!IsActive() || !IsInteractable()) {
    return;
  }
  DoStateTransition(SelectionState::Pressed, false);
  StartRoutine(FinishSubmit());
}

Routine Button::FinishSubmit() {
  const double fade = colors().fadeDuration;
  double elapsed = 0.0;
  while (elapsed < fade) {
    co_await NextFrame{};
    elapsed += Time::unscaledDeltaTime();
  }
  // Read after the wait, since the state may have changed.
  DoStateTransition(currentSelectionState(), false);
}

void Button::Reflect(Reflector& r) {
  Selectable::Reflect(r);
  r.Field("onClick", m_OnClick);
}

}  // namespace engine
