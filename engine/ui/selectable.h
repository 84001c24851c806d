// Selectable: the base of the UI controls a user presses (buttons, sliders). It tracks the
// pointer over it (entered, pressed) and whether it is the event system's selected object,
// turns that into a visual state — normal, highlighted, pressed, selected or disabled — and
// shows the state by its transition:
//   None         nothing changes
//   ColorTint    the target graphic's tint fades to the state's colour (× colorMultiplier)
//                over fadeDuration seconds of unscaled time
//   SpriteSwap   the target image shows the state's sprite (its own sprite when normal)
//   Animation    the state's trigger name is set (lastAnimationTrigger) for an animator
// A selectable is interactable when its own flag is set and the canvas groups above allow it.
#pragma once

#include <memory>
#include <string>

#include "engine/assets/sprite.h"
#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/reflector.h"
#include "engine/math/color.h"
#include "engine/ui/event_handlers.h"

namespace engine {

class Graphic;
class Image;

enum class Transition { None, ColorTint, SpriteSwap, Animation };
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

struct ColorBlock {
  Color normalColor = Color::White();
  Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Color selectedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
  float fadeDuration = 0.1f;
  void Reflect(Reflector& r);
};

struct SpriteState {
  std::shared_ptr<Sprite> highlightedSprite;
  std::shared_ptr<Sprite> pressedSprite;
  std::shared_ptr<Sprite> selectedSprite;
  std::shared_ptr<Sprite> disabledSprite;
  void Reflect(Reflector& r);
};

struct AnimationTriggers {
  std::string normalTrigger = "Normal";
  std::string highlightedTrigger = "Highlighted";
  std::string pressedTrigger = "Pressed";
  std::string selectedTrigger = "Selected";
  std::string disabledTrigger = "Disabled";
  void Reflect(Reflector& r);
};

class Selectable : public Component,
                   public PointerDownHandler,
                   public PointerUpHandler,
                   public PointerEnterHandler,
                   public PointerExitHandler,
                   public SelectHandler,
                   public DeselectHandler {
 public:
  bool interactable() const { return m_Interactable; }
  void setInteractable(bool v);
  // The own flag and the canvas groups above.
  bool IsInteractable() const;
  // Active in the hierarchy and enabled.
  bool IsActive() const { return isActiveAndEnabled(); }

  Transition transition() const { return m_Transition; }
  void setTransition(Transition t);
  const ColorBlock& colors() const { return m_Colors; }
  void setColors(const ColorBlock& c);
  const SpriteState& spriteState() const { return m_SpriteState; }
  void setSpriteState(const SpriteState& s);
  const AnimationTriggers& animationTriggers() const { return m_Triggers; }
  void setAnimationTriggers(const AnimationTriggers& t) { m_Triggers = t; }
  // The graphic the transition changes; by default the object's own graphic (found on
  // creation if none was set).
  Graphic* targetGraphic() const;
  void setTargetGraphic(Graphic* g);
  // The target graphic as an image (nullptr if it is not one).
  Image* image() const;
  // The trigger the animation transition set last ("" before any).
  const std::string& lastAnimationTrigger() const { return m_LastTrigger; }

  SelectionState currentSelectionState() const;
  bool isPointerInside() const { return m_PointerInside; }
  bool isPointerDown() const { return m_PointerDown; }
  bool hasSelection() const { return m_HasSelection; }

  // Makes this the event system's selected object.
  void Select();

  void OnPointerDown(PointerEvent& e) override;
  void OnPointerUp(PointerEvent& e) override;
  void OnPointerEnter(PointerEvent& e) override;
  void OnPointerExit(PointerEvent& e) override;
  void OnSelect(UIEventData& e) override;
  void OnDeselect(UIEventData& e) override;
  // A canvas group above changed: the disabled state may have changed.
  void OnCanvasGroupChanged();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 protected:
  Selectable() = default;
  // Shows `state`, at once or with the transition's fade.
  virtual void DoStateTransition(SelectionState state, bool instant);
  void EvaluateAndTransitionToSelectionState();

 private:
  void StartColorTween(Color target, bool instant);
  void DoSpriteSwap(const std::shared_ptr<Sprite>& sprite);

  bool m_Interactable = true;
  Transition m_Transition = Transition::ColorTint;
  ColorBlock m_Colors;
  SpriteState m_SpriteState;
  AnimationTriggers m_Triggers;
  Ref<Graphic> m_TargetGraphic;
  std::shared_ptr<Sprite> m_NormalSprite;  // the image's own sprite while swapped
  bool m_Swapped = false;
  std::string m_LastTrigger;
  bool m_PointerInside = false;
  bool m_PointerDown = false;
  bool m_HasSelection = false;
  bool m_GroupsAllow = true;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::Transition, {engine::Transition::None, "None"},
                 {engine::Transition::ColorTint, "ColorTint"},
                 {engine::Transition::SpriteSwap, "SpriteSwap"},
                 {engine::Transition::Animation, "Animation"});

MORNA_ENUM_NAMES(engine::SelectionState, {engine::SelectionState::Normal, "Normal"},
                 {engine::SelectionState::Highlighted, "Highlighted"},
                 {engine::SelectionState::Pressed, "Pressed"},
                 {engine::SelectionState::Selected, "Selected"},
                 {engine::SelectionState::Disabled, "Disabled"});
