// Button: a selectable whose click event (onClick) runs on a click — a press and a release on
// it with the primary pointer — and on submit while it is selected, when it is active and
// interactable. After a submit it shows the pressed state for the fade duration (unscaled
// time) and then its current state again.
#pragma once

#include "engine/loop/routine.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Button : public Selectable, public PointerClickHandler, public SubmitHandler {
 public:
  UIEvent& onClick() { return m_OnClick; }
  const UIEvent& onClick() const { return m_OnClick; }

  // Invokes onClick if the button is active and interactable.
  void Press();

  void OnPointerClick(PointerEvent& e) override;
  void OnSubmit(UIEventData& e) override;
  void Reflect(Reflector& r) override;

 private:
  Routine FinishSubmit();

  UIEvent m_OnClick;
};

}  // namespace engine
