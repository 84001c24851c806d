// The graphics, controls, layout and event system classes for scripts (see lua_ui.h).
#include <memory>
#include <optional>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/render/camera.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_element.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/lua_ui.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"

namespace engine {

namespace {

// ---- graphics ---------------------------------------------------------------------------------

std::shared_ptr<Material> GraphicMaterial(const Graphic& g) {
  return g.material();
}
// Takes the pointer by value and moves it on, so the share of ownership made for this call goes to
// setMaterial without another reference count change.
void SetGraphicMaterial(Graphic& g, std::shared_ptr<Material> m) {
  g.setMaterial(std::move(m));
}
// The two trailing arguments may be left out and then count as true. Because they are optionals,
// an explicit false is kept apart from a missing one: CrossFadeColor(c, 0.5) ignores the time
// scale and fades alpha, CrossFadeColor(c, 0.5, false) passes false for the time scale and still
// true for alpha.
void CrossFadeColor(Graphic& g, Color target, float duration, std::optional<bool> ignoreTimeScale,
                    std::optional<bool> useAlpha) {
  g.CrossFadeColor(target, duration, ignoreTimeScale.value_or(true), useAlpha.value_or(true));
}
// Uses the same default for a missing ignoreTimeScale as CrossFadeColor; the two should stay in
// step.
void CrossFadeAlpha(Graphic& g, float alpha, float duration, std::optional<bool> ignoreTimeScale) {
  g.CrossFadeAlpha(alpha, duration, ignoreTimeScale.value_or(true));
}
// Returns a shared pointer by value, so the result keeps the sprite alive even if the image is
// given another one meanwhile. Only the getter needs a helper; the setter is bound directly.
std::shared_ptr<Sprite> ImageSprite(const Image& i) {
  return i.sprite();
}
std::shared_ptr<Sprite> ImageOverride(const Image& i) {
  return i.overrideSprite();
}
const std::string& TextOf(const Text& t) {
  return t.text();
}
// Taken by value and moved, so the characters of the incoming string are not copied again on the
// way to setText.
void SetTextOf(Text& t, std::string text) {
  t.setText(std::move(text));
}
const std::string& FontOf(const Text& t) {
  return t.font();
}
void SetFontOf(Text& t, std::string font) {
  t.setFont(std::move(font));
}

// ---- controls ---------------------------------------------------------------------------------

ColorBlock ColorsOf(const Selectable& s) {
  // This is a copy, so writing to a field of selectable.colors changes only that copy. A script
  // has to read the block, change it and assign it back: local c = s.colors; c.fadeDuration = 0;
  // s.colors = c.
  return s.colors();
}
void SetColorsOf(Selectable& s, const ColorBlock& c) {
  s.setColors(c);
}
// Hands out a reference to the event through its button, not the event itself. The cast spells out
// the signature that is meant: the non-const onClick without arguments that returns UIEvent&.
UIEventRef<UIEvent> OnClickOf(Button& b) {
  return MakeUIEventRef<Button, UIEvent, static_cast<UIEvent& (Button::*)()>(&Button::onClick)>(b);
}
// The event type must be one that BindUi registers; for FloatUIEvent, listeners and Invoke work
// with a single float.
UIEventRef<FloatUIEvent> SliderChangedOf(Slider& s) {
  return MakeUIEventRef<Slider, FloatUIEvent, &Slider::onValueChanged>(s);
}
UIEventRef<Vector2UIEvent> ScrollChangedOf(ScrollRect& s) {
  return MakeUIEventRef<ScrollRect, Vector2UIEvent, &ScrollRect::onValueChanged>(s);
}

// ---- event system -------------------------------------------------------------------------------

bool PointerOverUI(const EventSystem& es, std::optional<int> fingerId) {
  // Tests whether an id was given, not its value, so finger 0 is a real finger. Without an id the
  // question goes to the overload without arguments.
  return fingerId ? es.IsPointerOverUI(*fingerId) : es.IsPointerOverUI();
}
// Reduces the hits to their scene objects, in the order RaycastAll returns them. A hit whose
// object no longer resolves is skipped, so the list can be shorter than the list of hits, and it
// is empty when nothing was hit.
std::vector<SceneObject*> RaycastObjects(Vector2 screenPoint) {
  std::vector<SceneObject*> out;
  for (const RaycastHit& hit : EventSystem::RaycastAll(screenPoint)) {
    if (SceneObject* o = hit.object.get()) {
      out.push_back(o);
    }
  }
  return out;
}

}  // namespace

// Registers base classes ahead of the classes that name them as their base: Graphic before Image
// and Text, Selectable before Button and Slider, LayoutGroup before the horizontal and vertical
// groups. Keep that order when adding a class. Members bound on a base are not repeated on the
// classes derived from it.
void BindUiWidgets(LuaEnv& env) {
  ObjectClass<Graphic, Component>(env, "Graphic")
      .Property<&Graphic::color, &Graphic::setColor>("color")
      .Property<&Graphic::raycastTarget, &Graphic::setRaycastTarget>("raycastTarget")
      .Property<&GraphicMaterial, &SetGraphicMaterial>("material")
      .Property<&Graphic::mainTexture>("mainTexture")
      .Property<&Graphic::rectTransform>("rectTransform")
      .Property<&Graphic::canvas>("canvas")
      .Property<&Graphic::tintColor>("tintColor")
      .Method<&Graphic::SetVerticesDirty>("SetVerticesDirty")
      .Method<&Graphic::SetLayoutDirty>("SetLayoutDirty")
      .Method<&Graphic::SetAllDirty>("SetAllDirty")
      .Method<&CrossFadeColor>("CrossFadeColor",
                               {"targetColor", "duration", "ignoreTimeScale", "useAlpha"})
      .Method<&CrossFadeAlpha>("CrossFadeAlpha", {"alpha", "duration", "ignoreTimeScale"});

  BindEnumNames<ImageType>(env, "engine", "ImageType");
  BindEnumNames<FillMethod>(env, "engine", "FillMethod");
  // Colour, material, raycastTarget and the dirty calls come from Graphic; only what is particular
  // to images is listed.
  ObjectClass<Image, Graphic>(env, "Image")
      .Property<&ImageSprite, &Image::setSprite>("sprite")
      .Property<&ImageOverride, &Image::setOverrideSprite>("overrideSprite")
      .Property<&Image::type, &Image::setType>("type")
      .Property<&Image::preserveAspect, &Image::setPreserveAspect>("preserveAspect")
      .Property<&Image::fillMethod, &Image::setFillMethod>("fillMethod")
      .Property<&Image::fillAmount, &Image::setFillAmount>("fillAmount")
      .Property<&Image::fillClockwise, &Image::setFillClockwise>("fillClockwise")
      .Property<&Image::fillOrigin, &Image::setFillOrigin>("fillOrigin")
      .Method<&Image::SetNativeSize>("SetNativeSize");

  // This table also serves LayoutGroup.childAlignment further down, which takes a TextAnchor too.
  BindEnumNames<TextAnchor>(env, "engine", "TextAnchor");
  BindEnumNames<HorizontalWrapMode>(env, "engine", "HorizontalWrapMode");
  // The preferred sizes are read-only here, since they are the text's own answer to the layout.
  // The settable ones are those of LayoutElement.
  ObjectClass<Text, Graphic>(env, "Text")
      .Property<&TextOf, &SetTextOf>("text")
      .Property<&Text::fontSize, &Text::setFontSize>("fontSize")
      .Property<&Text::alignment, &Text::setAlignment>("alignment")
      .Property<&Text::supportRichText, &Text::setSupportRichText>("supportRichText")
      .Property<&Text::lineSpacing, &Text::setLineSpacing>("lineSpacing")
      .Property<&FontOf, &SetFontOf>("font")
      .Property<&Text::horizontalOverflow, &Text::setHorizontalOverflow>("horizontalOverflow")
      .Property<&Text::resizeTextForBestFit, &Text::setResizeTextForBestFit>("resizeTextForBestFit")
      .Property<&Text::resizeTextMinSize, &Text::setResizeTextMinSize>("resizeTextMinSize")
      .Property<&Text::resizeTextMaxSize, &Text::setResizeTextMaxSize>("resizeTextMaxSize")
      .Property<&Text::preferredWidth>("preferredWidth")
      .Property<&Text::preferredHeight>("preferredHeight");

  // A value with an empty constructor, so a script can also build a block from scratch and give
  // the same one to several controls.
  Class<ColorBlock>(env, "engine", "ColorBlock")
      .Value()
      .Constructor<>()
      .Field<&ColorBlock::normalColor>("normalColor")
      .Field<&ColorBlock::highlightedColor>("highlightedColor")
      .Field<&ColorBlock::pressedColor>("pressedColor")
      .Field<&ColorBlock::selectedColor>("selectedColor")
      .Field<&ColorBlock::disabledColor>("disabledColor")
      .Field<&ColorBlock::colorMultiplier>("colorMultiplier")
      .Field<&ColorBlock::fadeDuration>("fadeDuration");
  // A pointer's event data, for scripts that call a control's pointer handlers themselves.
  BindEnumNames<PointerButton>(env, "engine", "PointerButton");
  // The fields are listed one by one: a member added to the C++ struct stays invisible to scripts
  // until it gets a Field line here.
  Class<PointerEvent>(env, "engine", "PointerEvent")
      .Value()
      .Constructor<>()
      .Field<&PointerEvent::pointerId>("pointerId")
      .Field<&PointerEvent::button>("button")
      .Field<&PointerEvent::position>("position")
      .Field<&PointerEvent::delta>("delta")
      .Field<&PointerEvent::pressPosition>("pressPosition")
      .Field<&PointerEvent::clickCount>("clickCount")
      .Field<&PointerEvent::eligibleForClick>("eligibleForClick")
      .Field<&PointerEvent::dragging>("dragging");
  BindEnumNames<Transition>(env, "engine", "Transition");
  BindEnumNames<SelectionState>(env, "engine", "SelectionState");
  // image and currentSelectionState have no setter, so scripts can read them but not assign them.
  ObjectClass<Selectable, Component>(env, "Selectable")
      .Property<&Selectable::interactable, &Selectable::setInteractable>("interactable")
      .Property<&Selectable::transition, &Selectable::setTransition>("transition")
      .Property<&ColorsOf, &SetColorsOf>("colors")
      .Property<&Selectable::targetGraphic, &Selectable::setTargetGraphic>("targetGraphic")
      .Property<&Selectable::image>("image")
      .Property<&Selectable::currentSelectionState>("currentSelectionState")
      .Method<&Selectable::IsInteractable>("IsInteractable")
      .Method<&Selectable::Select>("Select");

  // onClick has no setter: scripts add and remove listeners on the event but cannot replace the
  // event itself.
  ObjectClass<Button, Selectable>(env, "Button")
      .Property<&OnClickOf>("onClick")
      .Method<&Button::Press>("Press");

  BindEnumNames<SliderDirection>(env, "engine", "SliderDirection");
  // onValueChanged goes through SliderChangedOf, so a script that keeps the event after the slider
  // is destroyed gets an error when it uses it.
  ObjectClass<Slider, Selectable>(env, "Slider")
      .Property<&Slider::value, &Slider::setValue>("value")
      .Property<&Slider::minValue, &Slider::setMinValue>("minValue")
      .Property<&Slider::maxValue, &Slider::setMaxValue>("maxValue")
      .Property<&Slider::wholeNumbers, &Slider::setWholeNumbers>("wholeNumbers")
      .Property<&Slider::normalizedValue, &Slider::setNormalizedValue>("normalizedValue")
      .Property<&Slider::direction, &Slider::setDirection>("direction")
      .Property<&Slider::fillRect, &Slider::setFillRect>("fillRect")
      .Property<&Slider::handleRect, &Slider::setHandleRect>("handleRect")
      .Property<&SliderChangedOf>("onValueChanged")
      .Method<&Slider::SetValueWithoutNotify>("SetValueWithoutNotify", {"value"});

  BindEnumNames<MovementType>(env, "engine", "MovementType");
  // The scroll position can be reached as a pair through normalizedPosition or one axis at a time
  // through the two properties after it. dragging is read-only, and the listeners of
  // onValueChanged receive a Vector2.
  ObjectClass<ScrollRect, Component>(env, "ScrollRect")
      .Property<&ScrollRect::content, &ScrollRect::setContent>("content")
      .Property<&ScrollRect::viewport, &ScrollRect::setViewport>("viewport")
      .Property<&ScrollRect::horizontal, &ScrollRect::setHorizontal>("horizontal")
      .Property<&ScrollRect::vertical, &ScrollRect::setVertical>("vertical")
      .Property<&ScrollRect::movementType, &ScrollRect::setMovementType>("movementType")
      .Property<&ScrollRect::elasticity, &ScrollRect::setElasticity>("elasticity")
      .Property<&ScrollRect::inertia, &ScrollRect::setInertia>("inertia")
      .Property<&ScrollRect::decelerationRate, &ScrollRect::setDecelerationRate>("decelerationRate")
      .Property<&ScrollRect::velocity, &ScrollRect::setVelocity>("velocity")
      .Property<&ScrollRect::normalizedPosition, &ScrollRect::setNormalizedPosition>(
          "normalizedPosition")
      .Property<&ScrollRect::horizontalNormalizedPosition,
                &ScrollRect::setHorizontalNormalizedPosition>("horizontalNormalizedPosition")
      .Property<&ScrollRect::verticalNormalizedPosition,
                &ScrollRect::setVerticalNormalizedPosition>("verticalNormalizedPosition")
      .Property<&ScrollRect::dragging>("dragging")
      .Property<&ScrollChangedOf>("onValueChanged")
      .Method<&ScrollRect::StopMovement>("StopMovement");

  // By the LayoutInput convention -1 means "no opinion" and 0 is a real answer, so a script
  // withdraws a size by setting it to -1, not to 0.
  ObjectClass<LayoutElement, Component>(env, "LayoutElement")
      .Property<&LayoutElement::ignoreLayout, &LayoutElement::setIgnoreLayout>("ignoreLayout")
      .Property<&LayoutElement::minWidth, &LayoutElement::setMinWidth>("minWidth")
      .Property<&LayoutElement::minHeight, &LayoutElement::setMinHeight>("minHeight")
      .Property<&LayoutElement::preferredWidth, &LayoutElement::setPreferredWidth>("preferredWidth")
      .Property<&LayoutElement::preferredHeight, &LayoutElement::setPreferredHeight>(
          "preferredHeight")
      .Property<&LayoutElement::flexibleWidth, &LayoutElement::setFlexibleWidth>("flexibleWidth")
      .Property<&LayoutElement::flexibleHeight, &LayoutElement::setFlexibleHeight>(
          "flexibleHeight");
  // Of the settings at this level only the alignment is bound; padding, a RectOffset, is not among
  // the script properties.
  ObjectClass<LayoutGroup, Component>(env, "LayoutGroup")
      .Property<&LayoutGroup::childAlignment, &LayoutGroup::setChildAlignment>("childAlignment");
  // Both directions share these settings, so they are bound once here. The control and
  // force-expand flags start as true on both axes: a script that wants the children to keep their
  // own width has to set childControlWidth to false first.
  ObjectClass<HorizontalOrVerticalLayoutGroup, LayoutGroup>(env, "HorizontalOrVerticalLayoutGroup")
      .Property<&HorizontalOrVerticalLayoutGroup::spacing,
                &HorizontalOrVerticalLayoutGroup::setSpacing>("spacing")
      .Property<&HorizontalOrVerticalLayoutGroup::childControlWidth,
                &HorizontalOrVerticalLayoutGroup::setChildControlWidth>("childControlWidth")
      .Property<&HorizontalOrVerticalLayoutGroup::childControlHeight,
                &HorizontalOrVerticalLayoutGroup::setChildControlHeight>("childControlHeight")
      .Property<&HorizontalOrVerticalLayoutGroup::childForceExpandWidth,
                &HorizontalOrVerticalLayoutGroup::setChildForceExpandWidth>("childForceExpandWidth")
      .Property<&HorizontalOrVerticalLayoutGroup::childForceExpandHeight,
                &HorizontalOrVerticalLayoutGroup::setChildForceExpandHeight>(
          "childForceExpandHeight");
  // These two add no members, but registering them is what gives scripts the names
  // engine.HorizontalLayoutGroup and engine.VerticalLayoutGroup.
  ObjectClass<HorizontalLayoutGroup, HorizontalOrVerticalLayoutGroup>(env, "HorizontalLayoutGroup");
  ObjectClass<VerticalLayoutGroup, HorizontalOrVerticalLayoutGroup>(env, "VerticalLayoutGroup");
  // Only static functions are bound, and the two differ in where they start. MarkLayoutForRebuild
  // climbs to the layout root by itself and leaves the work to the UI pass;
  // ForceRebuildLayoutImmediate begins exactly at the rectangle it is given. With a row inside a
  // column, forcing the row re-places the row's children but does not move the row within the
  // column; for that, pass the column.
  Class<LayoutRebuilder>(env, "engine", "LayoutRebuilder")
      .Static<&LayoutRebuilder::ForceRebuildLayoutImmediate>("ForceRebuildLayoutImmediate",
                                                             {"layoutRoot"})
      .Static<&LayoutRebuilder::MarkLayoutForRebuild>("MarkLayoutForRebuild", {"rect"});

  // currentSelectedObject is read-only, so a script changes the selection through
  // SetSelectedObject. RaycastAll is the helper above and returns scene objects, not the
  // RaycastHit values that the C++ function of that name gives.
  ObjectClass<EventSystem, Component>(env, "EventSystem")
      .StaticProperty<&EventSystem::current>("current")
      .Property<&EventSystem::currentSelectedObject>("currentSelectedObject")
      .Method<&EventSystem::SetSelectedObject>("SetSelectedObject", {"object"})
      .Method<&PointerOverUI>("IsPointerOverUI", {"fingerId"})
      .Property<&EventSystem::dragThreshold, &EventSystem::setDragThreshold>("dragThreshold")
      .Static<&RaycastObjects>("RaycastAll", {"screenPoint"});
}

}  // namespace engine
