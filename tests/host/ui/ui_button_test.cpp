/*
 * Drives CUIButton with queued pointer and key input and counts what reaches its click,
 * double-click and long-press events. One fixture builds the button in code and adds listeners at
 * run time; the other loads it from scene text whose stored listeners send messages to a counting
 * component. Two limits shape the timing: a lone click is held for 0.3 s once a double-click
 * listener exists, and a hold beyond 0.6 s becomes a long press. The tests wait on either side of
 * these limits, and the log shows which calls were refused.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/transform.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/selectable.h"
#include "host/ui/ui_button.h"
#include "tests/host/ui/ui_widget_fixture.h"

namespace host::testing {
namespace {

using engine::Vector3;

// Counts the messages its object gets, by method name (the target of stored listeners).
class MessageCounter : public engine::Component {
 public:
  void OnCreate() override {
    // These names must match the "method" entries in the scene text below, since stored listeners
    // reach the component by name. The lambda keeps the pointer itself, which is fine for string
    // literals.
    for (const char* method : {"OnClick", "OnLongPress"}) {
      RegisterMessage(method, [this, method](const std::string&) { ++counts[method]; });
    }
  }
  // Reading a name that was never heard through operator[] gives 0, so the tests need no separate
  // lookup.
  std::map<std::string, int> counts;
};

// The button shares its object with a 200x100 image at the screen's centre, which receives the
// pointer hits. Counters start at zero for each test because gtest builds a new fixture every
// time.
class UIButtonTest : public UiWidgetTest {
 protected:
  void SetUp() override {
    UiWidgetTest::SetUp();
    image = &MakeImage("btn", {200, 100});
    button = &image->sceneObject().AddComponent<CUIButton>();
    Frames();
  }

  // The callback holds a reference to n, so the counter has to live as long as the listener; the
  // tests pass members of the fixture.
  CUIButton::Callback Counter(int& n) {
    return [&n] { ++n; };
  }

  engine::Image* image = nullptr;
  CUIButton* button = nullptr;
  int clicks = 0;
  int doubles = 0;
  int longPresses = 0;
};

TEST_F(UIButtonTest, WithoutADoubleClickEventEveryClickArrivesAtOnce) {
  button->AddClick(Counter(clicks), false);
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
  // The second tap follows right away and still counts as a click of its own, because without a
  // double-click listener there is no window to wait for.
  Tap(kCentre);
  EXPECT_EQ(clicks, 2);
  EXPECT_FALSE(button->hasDoubleClickEvent());
}

TEST_F(UIButtonTest, ADoubleClickEventMakesALoneClickWaitThreeTenthsOfASecond) {
  button->AddClick(Counter(clicks), false);
  button->AddDoubleClick(Counter(doubles), false);

  // The button takes Update only while a click waits.
  EXPECT_FALSE(button->wantsFrameCall(engine::FrameCall::Update));
  Tap(kCentre);
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(button->isClickPending());
  EXPECT_TRUE(button->wantsFrameCall(engine::FrameCall::Update));
  // 0.25 s is still inside the 0.3 s window; the further 0.1 s goes past it and releases the
  // click.
  Wait(0.25);
  EXPECT_EQ(clicks, 0);
  Wait(0.1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 0);
  EXPECT_FALSE(button->wantsFrameCall(engine::FrameCall::Update));

  // A second click inside the window: only the double click, and the single one is dropped.
  Tap(kCentre);
  Tap(kCentre);
  EXPECT_EQ(doubles, 1);
  EXPECT_FALSE(button->isClickPending());
  // Far longer than the window, so a first click that had only been delayed and not dropped would
  // raise the count to 2.
  Wait(1.0);
  EXPECT_EQ(clicks, 1);

  // Clicks further apart than the window are two single clicks.
  Tap(kCentre);
  // 0.4 s outlasts the window, so the first click is delivered before the second tap begins. The
  // count goes from 1 to 3.
  Wait(0.4);
  Tap(kCentre);
  Wait(0.4);
  EXPECT_EQ(clicks, 3);
  EXPECT_EQ(doubles, 1);
}

TEST_F(UIButtonTest, AHoldLongerThanSixTenthsFiresTheLongPressOnceAndTheReleaseDoesNotClick) {
  // Added at run time: these listeners arm the long-press check too.
  button->AddLongPress(Counter(longPresses), false);
  button->AddClick(Counter(clicks), false);

  // The button takes Update only while a press may still become a long press.
  Down(kCentre);
  Frames();
  EXPECT_TRUE(button->wantsFrameCall(engine::FrameCall::Update));
  // The hold is now a little over 0.5 s, under the 0.6 s limit; the next 0.2 s takes it past.
  Wait(0.5);
  EXPECT_EQ(longPresses, 0);
  Wait(0.2);
  EXPECT_EQ(longPresses, 1);
  EXPECT_FALSE(button->wantsFrameCall(engine::FrameCall::Update));
  Wait(1.0);
  EXPECT_EQ(longPresses, 1);  // no repeat
  // The long press has used up this press, so lifting the finger over the button gives no click.
  Up(kCentre);
  Frames();
  EXPECT_EQ(clicks, 0);

  // A shorter hold is a click, and the next press may long-press again.
  Down(kCentre);
  Frames();
  // Held for 0.4 s, under the limit, so the release counts as an ordinary click and no long press
  // fires.
  Wait(0.4);
  Up(kCentre);
  Frames();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(longPresses, 1);
  Down(kCentre);
  Wait(0.7);
  EXPECT_EQ(longPresses, 2);
  Up(kCentre);
  Frames();
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIButtonTest, ASecondFingerLocksTheButtonUntilAnExitWithOneTouchUnlessMultiTouchIsOn) {
  for (const bool multiTouch : {false, true}) {
    SCOPED_TRACE(multiTouch ? "multi-touch enabled" : "multi-touch disabled");
    clicks = 0;
    // Both passes use the same button. Without this the first pass's listener would stay and each
    // click in the second would count twice.
    button->onClick().RemoveAllListeners();
    button->AddClick(Counter(clicks), multiTouch);

    // With this finger down, the press on the button is the second touch, and that is what locks a
    // button without multi-touch.
    Down(kElsewhere, 0);  // a finger already on the screen
    Frames();
    Down(kCentre, 1);
    Frames();
    EXPECT_EQ(button->isTriggerEvent(), multiTouch);
    EXPECT_EQ(button->isStartPress(), multiTouch);
    EXPECT_EQ(button->currentSelectionState() == engine::SelectionState::Pressed, multiTouch);
    Up(kCentre, 1);  // the lifting finger still counts in its frame: two touches
    Frames();
    EXPECT_EQ(clicks, multiTouch ? 1 : 0);
    Up(kElsewhere, 0);
    Frames();
    // Lifting both fingers is not enough to end the lock; it takes a pointer leaving the button.
    EXPECT_EQ(button->isTriggerEvent(), multiTouch);

    // A lone pointer passing over and off the button ends the lock.
    Move(kCentre);
    Frames();
    Move(kElsewhere);
    Frames();
    EXPECT_TRUE(button->isTriggerEvent());
    Tap(kCentre);
    // Without multi-touch only this last tap has counted. With it, the click of the second finger
    // came first, which makes two.
    EXPECT_EQ(clicks, multiTouch ? 2 : 1);
  }
}

TEST_F(UIButtonTest, SetInteractableTintsTheTargetImageAndStopsClicks) {
  button->AddClick(Counter(clicks), false);
  // The tint goes to the image named here: black while the button is disabled and white once it is
  // enabled again.
  button->setTargetImage(image);
  button->SetInteractable(false);
  EXPECT_EQ(image->color(), engine::Color::Black());
  Tap(kCentre);
  EXPECT_EQ(clicks, 0);
  button->SetInteractable(true);
  EXPECT_EQ(image->color(), engine::Color::White());
  Tap(kCentre);
  EXPECT_EQ(clicks, 1);
}

TEST_F(UIButtonTest, OnlyTheAnimationTransitionScalesTheTargetOnPressAndRelease) {
  // The target is a child, so the test can tell its scale from the button's own, which has to stay
  // at 1 throughout.
  engine::SceneObject& icon = engine::SceneObject::Create("icon", &button->transform());
  icon.transform().setLocalScale({2, 2, 2});
  button->setTarget(&icon);
  button->setNormalSize({2, 2, 2});
  // The target size is a factor for each axis on the resting scale of 2: pressed gives 2 * 1.1 =
  // 2.2 across, 2 * 1.2 = 2.4 up and an unchanged 2 in depth.
  button->setTargetSize({1.1f, 1.2f, 1.0f});
  for (const auto transition : {engine::Transition::None, engine::Transition::ColorTint,
                                engine::Transition::SpriteSwap, engine::Transition::Animation}) {
    SCOPED_TRACE(static_cast<int>(transition));
    button->setTransition(transition);
    const bool animates = transition == engine::Transition::Animation;
    Down(kCentre);
    Frames(3);  // longer than the 0.03 s tween
    const Vector3 pressed = icon.transform().localScale();
    EXPECT_NEAR(pressed.x, animates ? 2.2f : 2.0f, 1e-4f);
    EXPECT_NEAR(pressed.y, animates ? 2.4f : 2.0f, 1e-4f);
    EXPECT_NEAR(pressed.z, 2.0f, 1e-4f);
    EXPECT_EQ(button->transform().localScale(), Vector3(1, 1, 1));
    Up(kCentre);
    Frames(3);
    // The release brings the target back to its normal size, so the next transition starts from 2
    // as well.
    EXPECT_NEAR(icon.transform().localScale().x, 2.0f, 1e-4f);
  }
}

TEST_F(UIButtonTest, TheConfirmKeyClicksAtOnceEvenWithADoubleClickEvent) {
  button->AddClick(Counter(clicks), false);
  button->AddDoubleClick(Counter(doubles), false);
  // The key goes to the selected object, so the button has to be selected before the key is
  // queued.
  button->Select();
  engine::Input::Queue(engine::InputEvent::KeyDown("return"));
  Frames();
  EXPECT_EQ(clicks, 1);
  // Outlasts the double-click window, to show that the key press left no waiting click behind.
  Wait(0.5);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(doubles, 0);
}

// A button from a scene file: display states, stored listeners, the state index.
class UIButtonSceneTest : public UiWidgetTest {
 protected:
  // Loads a canvas with one button whose three states are its own children, plus a separate object
  // that counts the stored listeners' messages. The index is spliced into the text as it is, so a
  // test can store one that lies outside the group.
  void Load(int stateIndex) {
    MORNA_REGISTER_COMPONENT(MessageCounter);
    const std::string scene = R"({"objects": [
      {"name": "Handler", "components": [{"type": "MessageCounter"}]},
      {"name": "Screen", "components": [{"type": "Canvas"}], "children": [
        {"name": "btn_play", "components": [
          {"type": "UIRect", "sizeDelta": [200, 100]}, {"type": "Image"},
          {"type": "CUIButton", "m_StateIndex": )" +
                              std::to_string(stateIndex) + R"(,
           "buttonStateGroup": [{"ref": "Screen/btn_play/s0"}, {"ref": "Screen/btn_play/s1"},
                                {"ref": "Screen/btn_play/s2"}],
           "targetImage": {"ref": "Screen/btn_play", "component": "Image"},
           "m_TargetSize": [1.2, 1.2, 1.2],
           "onClick": {"persistentListeners": [{"target": {"ref": "Handler"}, "method": "OnClick"}]},
           "m_OnLongPress": {"persistentListeners": [{"target": {"ref": "Handler"},
                                                      "method": "OnLongPress"}]}}],
         "children": [{"name": "s0"}, {"name": "s1"}, {"name": "s2"}]}]}]})";
    const auto loaded = engine::LoadSceneText(scene, "button.json");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(loaded.errors.empty()) << loaded.errors.front();
    button = engine::SceneObject::Find("Screen/btn_play")->GetComponent<CUIButton>();
    handler = engine::SceneObject::Find("Handler")->GetComponent<MessageCounter>();
    // Lets the button start, so that the stored index has been applied to its states before a test
    // looks at them.
    Frames();
  }
  std::vector<bool> Shown() const {
    std::vector<bool> shown;
    for (const auto& state : button->buttonStateGroup()) {
      // Each child's own active flag, in group order.
      shown.push_back(state->activeSelf());
    }
    return shown;
  }

  CUIButton* button = nullptr;
  MessageCounter* handler = nullptr;
};

TEST_F(UIButtonSceneTest, OnlyTheStateAtTheIndexIsShownAndBadIndicesAreErrorLines) {
  Load(1);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  EXPECT_EQ(button->targetSize(), Vector3(1.2f, 1.2f, 1.2f));

  struct Case {
    int index;
    const char* error;  // nullptr: no line at all
  };
  // Below and beyond the group give different messages, each ending in the button's name. Index 1
  // is the state already shown and must log nothing.
  for (const Case& c : {Case{-1, "按钮状态索引值错误btn_play"},
                        Case{3, "此按钮没有这个索引显示状态btn_play"}, Case{1, nullptr}}) {
    SCOPED_TRACE(c.index);
    m_Log.Clear();
    button->SetShowState(c.index);
    if (c.error != nullptr) {
      ASSERT_EQ(m_Log->entries().size(), 1u);
      EXPECT_EQ(m_Log->entries()[0].level, engine::LogLevel::Error);
      EXPECT_EQ(m_Log->entries()[0].message, c.error);
    } else {
      EXPECT_TRUE(m_Log->entries().empty());
    }
    // A refused index changes neither the stored index nor what is shown.
    EXPECT_EQ(button->stateIndex(), 1);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, true, false}));
  }

  button->setStateIndex(2);
  EXPECT_EQ(button->stateIndex(), 2);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(UIButtonSceneTest, AStoredIndexOutsideTheGroupFailsTheSwitch) {
  // The group has three entries, so index 7 matches none of them and all stay hidden.
  Load(7);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
  // Index 0 would be valid by itself; it is the stored 7 that makes the switch throw, and it does
  // so before any state is shown.
  EXPECT_THROW(button->SetShowState(0), std::out_of_range);
  EXPECT_EQ(Shown(), (std::vector<bool>{false, false, false}));
}

TEST_F(UIButtonSceneTest, AddingToAnEventWithStoredListenersIsRefusedWithAWarning) {
  Load(0);
  int calls = 0;
  const auto count = [&calls] { ++calls; };
  struct Case {
    const char* name;
    std::function<void()> add;
    const char* warning;
  };
  // The scene stores a listener for the click and one for the long press, so each of these calls
  // is refused. Two of them pass true for multi-touch, which must not take effect either.
  const std::vector<Case> cases = {
      {"AddClick", [&] { button->AddClick(count, true); }, "此按钮已有点击事件--btn_play"},
      {"AddClickTouch", [&] { button->AddClickTouch(count); }, "LLC_此按钮已有点击事件--btn_play"},
      {"AddLongPress", [&] { button->AddLongPress(count, true); },
       "LLC_此按钮已有长按事件--btn_play"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    m_Log.Clear();
    c.add();
    ASSERT_EQ(m_Log->entries().size(), 1u);
    EXPECT_EQ(m_Log->entries()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(m_Log->entries()[0].message, c.warning);
  }
  EXPECT_EQ(button->onClick().runtimeListenerCount(), 0);
  EXPECT_EQ(button->onLongPress().runtimeListenerCount(), 0);
  EXPECT_FALSE(button->multiTouchEnabled());  // refused calls change nothing

  // The double-click event is never stored, so its adding always works.
  m_Log.Clear();
  // Here the call is accepted, so its true does switch multi-touch on.
  button->AddDoubleClick(count, true);
  EXPECT_TRUE(m_Log->entries().empty());
  EXPECT_EQ(button->OnDoubleClick().runtimeListenerCount(), 1);
  EXPECT_TRUE(button->multiTouchEnabled());
}

TEST_F(UIButtonSceneTest, StoredListenersHearTheClickAndTheLongPress) {
  Load(0);
  // The scene has no double-click listener, so the click reaches the handler without waiting for
  // the window.
  Tap(kCentre);
  EXPECT_EQ(handler->counts["OnClick"], 1);
  Down(kCentre);
  Wait(0.7);
  Up(kCentre);
  Frames();
  EXPECT_EQ(handler->counts["OnLongPress"], 1);
  // Still 1 from the tap: a release after a long press is no click for stored listeners either.
  EXPECT_EQ(handler->counts["OnClick"], 1);
}

}  // namespace
}  // namespace host::testing
