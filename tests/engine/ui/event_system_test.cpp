/*
 * Feeds queued pointer and key input through the event system and compares the exact order of
 * events that objects receive. Probe components append to one shared journal, which tests empty
 * with Take() after running frames, so each expectation covers only what happened since the last
 * one. Two boxes at known screen points serve as targets, one of them with a child graphic that
 * handles nothing. The last two tests ask the event system and a button for their state instead of
 * reading the journal.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/button.h"
#include "engine/ui/event_system.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

std::vector<std::string>& Journal() {
  // One list shared by all probes, so events of different objects keep their relative order. It
  // outlives a single test, which is why SetUp clears it.
  static std::vector<std::string> journal;
  return journal;
}

// Writes every event it gets as "object:event".
class Probe : public Component,
              public PointerDownHandler,
              public PointerUpHandler,
              public PointerClickHandler,
              public PointerEnterHandler,
              public PointerExitHandler,
              public BeginDragHandler,
              public DragHandler,
              public EndDragHandler {
 public:
  void OnPointerDown(PointerEvent&) override { Note("down"); }
  void OnPointerUp(PointerEvent&) override { Note("up"); }
  void OnPointerClick(PointerEvent&) override { Note("click"); }
  void OnPointerEnter(PointerEvent&) override { Note("enter"); }
  void OnPointerExit(PointerEvent&) override { Note("exit"); }
  void OnBeginDrag(PointerEvent&) override { Note("beginDrag"); }
  void OnDrag(PointerEvent&) override { Note("drag"); }
  void OnEndDrag(PointerEvent&) override { Note("endDrag"); }

 private:
  void Note(const char* what) { Journal().push_back(name() + ":" + what); }
};

class EventSystemTest : public UiTest {
 protected:
  // The base set-up runs first and a frame runs last, so the scene has been through one UI pass
  // before input arrives. The canvas centre is at (540, 960), so "a" spans x 240 to 440 and "b"
  // spans 640 to 840.
  void SetUp() override {
    UiTest::SetUp();
    Journal().clear();
    system = &SceneObject::Create("EventSystem").AddComponent<EventSystem>();
    Canvas& canvas = MakeCanvas();
    // Two boxes side by side; "a" has a child graphic without handlers of its own.
    Image& a = MakeImage(canvas.transform(), "a", {200, 200}, {-200, 0});
    a.sceneObject().AddComponent<Probe>();
    // Centred on "a", it covers x 315 to 365, so a hit at kA or kAChild lands on the child and has
    // to be passed up to the parent's handlers.
    MakeImage(a.transform(), "aChild", {50, 50});
    Image& b = MakeImage(canvas.transform(), "b", {200, 200}, {200, 0});
    b.sceneObject().AddComponent<Probe>();
    Frames();
  }
  // Hands over the events so far and leaves the journal empty for the next step.
  static std::vector<std::string> Take() { return std::exchange(Journal(), {}); }

  static constexpr Vector2 kA{340, 960};
  static constexpr Vector2 kAChild{340, 960};
  // Inside "a", whose left edge is at 240, but left of the child, which starts at 315.
  static constexpr Vector2 kAEdge{250, 960};
  static constexpr Vector2 kB{740, 960};
  static constexpr Vector2 kNothing{540, 100};

  EventSystem* system = nullptr;
};

TEST_F(EventSystemTest, AClickIsADownAndAnUpOnTheSameObject) {
  using V = std::vector<std::string>;
  struct Case {
    const char* name;
    Vector2 down, up;
    V events;
  };
  // The up event goes to the object that was pressed, even when the release is over "b", which
  // then hears nothing at all. A click also needs the release to be over the pressed object.
  // Lifting the pointer ends the hover, hence the closing exit.
  const Case cases[] = {
      {"same object", kA, kAEdge, {"a:enter", "a:down", "a:up", "a:click", "a:exit"}},
      {"released elsewhere", kA, kB, {"a:enter", "a:down", "a:up", "a:exit"}},
      {"pressed on nothing", kNothing, kA, {}},
      {"child without handlers",
       kAChild,
       kAChild,
       {"a:enter", "a:down", "a:up", "a:click", "a:exit"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input::Queue(InputEvent::Down(c.down));
    Frames();
    Input::Queue(InputEvent::Up(c.up));
    Frames();
    EXPECT_EQ(Take(), c.events);
  }
  // A press and release inside one frame is still a click.
  Input::Queue(InputEvent::Down(kB));
  Input::Queue(InputEvent::Up(kB));
  Frames();
  EXPECT_EQ(Take(), (V{"b:enter", "b:down", "b:up", "b:click", "b:exit"}));
}

TEST_F(EventSystemTest, EnterAndExitFollowAHoveringPointer) {
  using V = std::vector<std::string>;
  // A move without a press is enough to start hovering, and no down event comes with it.
  Input::Queue(InputEvent::Move(kAChild));
  Frames();
  EXPECT_EQ(Take(), (V{"a:enter"}));
  Input::Queue(InputEvent::Move(kAEdge));  // from the child to its parent: still inside a
  Frames();
  EXPECT_EQ(Take(), V{});
  Input::Queue(InputEvent::Move(kB));
  Frames();
  EXPECT_EQ(Take(), (V{"a:exit", "b:enter"}));
  Input::Queue(InputEvent::Move(kNothing));
  Frames();
  EXPECT_EQ(Take(), (V{"b:exit"}));
}

TEST_F(EventSystemTest, DragBeginsPastTheThresholdAndEndsAtTheRelease) {
  using V = std::vector<std::string>;
  Input::Queue(InputEvent::Down(kA));
  Frames();
  Input::Queue(InputEvent::Move(kA + Vector2(5, 0)));  // below the 10 px threshold
  Frames();
  EXPECT_EQ(Take(), (V{"a:enter", "a:down"}));
  // Both moves arrive in the same frame and each gives its own drag event, while beginDrag comes
  // once, ahead of the first.
  Input::Queue(InputEvent::Move(kA + Vector2(30, 0)));
  Input::Queue(InputEvent::Move(kA + Vector2(40, 0)));
  Frames();
  EXPECT_EQ(Take(), (V{"a:beginDrag", "a:drag", "a:drag"}));
  Input::Queue(InputEvent::Up(kA + Vector2(40, 0)));
  Frames();
  // Having dragged does not cancel the click, because the release is still over "a". The drag ends
  // after the click and before the exit.
  EXPECT_EQ(Take(), (V{"a:up", "a:click", "a:endDrag", "a:exit"}));
}

TEST_F(EventSystemTest, KnowsWhichFingersAreOverUI) {
  Input::Queue(InputEvent::Down(kA, 0));
  Input::Queue(InputEvent::Down(kNothing, 1));
  Frames();
  EXPECT_TRUE(system->IsPointerOverUI(0));
  EXPECT_FALSE(system->IsPointerOverUI(1));
  // A finger that never touched the screen is over nothing.
  EXPECT_FALSE(system->IsPointerOverUI(7));
  // Without an argument one finger over the UI is enough, even though finger 1 is not.
  EXPECT_TRUE(system->IsPointerOverUI());
  Input::Queue(InputEvent::Move(kB, 1));
  Frames();
  EXPECT_TRUE(system->IsPointerOverUI(1));
  Input::Queue(InputEvent::Up(kA, 0));
  Input::Queue(InputEvent::Up(kB, 1));
  Frames(2);
  EXPECT_FALSE(system->IsPointerOverUI(0));
  EXPECT_FALSE(system->IsPointerOverUI());
}

TEST_F(EventSystemTest, APressSelectsAButtonAndTheConfirmKeySubmitsIt) {
  Image& image = MakeImage(MakeCanvas("Other").transform(), "ok", {100, 100}, {0, -500});
  Button& button = image.sceneObject().AddComponent<Button>();
  int clicks = 0;
  button.onClick().AddListener([&] { ++clicks; });
  // The button hangs 500 below the canvas centre, so its middle is at 960 - 500 = 460, clear of
  // both boxes.
  const Vector2 at{540, 460};
  Input::Queue(InputEvent::Down(at));
  Input::Queue(InputEvent::Up(at));
  Frames();
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(system->currentSelectedObject(), &button.sceneObject());
  EXPECT_TRUE(button.hasSelection());

  // A key has no position, so the submit goes to the object that the press selected.
  Input::Queue(InputEvent::KeyDown("return"));
  Frames();
  EXPECT_EQ(clicks, 2);

  // Pressing where nothing takes the selection clears it.
  Input::Queue(InputEvent::Down(kNothing));
  Frames();
  EXPECT_EQ(system->currentSelectedObject(), nullptr);
  EXPECT_FALSE(button.hasSelection());
  // With the selection gone the key has no target, so the count stays at 2.
  Input::Queue(InputEvent::KeyDown("return"));
  Frames();
  EXPECT_EQ(clicks, 2);
}

}  // namespace
}  // namespace engine::testing
