/*
 * Checks the immediate-mode GUI by stepping the runtime and looking at what components drew and
 * which clicks they received. Panel draws one window from OnGui and has flags for misbehaving
 * inside it. Until gui::Enable is called the drawing calls do nothing, so the other tests call it
 * before their first step.
 */
#include "engine/gui/gui.h"

#include <gtest/gtest.h>

#include <imgui.h>

#include <stdexcept>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "tests/support/log_capture.h"

namespace engine::testing {
namespace {

// The log is declared before the context and so is destroyed after it, which keeps it in place
// during teardown. SetUp runs once both exist, so the screen size goes to this context.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override { Application::setScreenSize(800, 600); }

  morna_test::LogCapture m_Log;
  Context m_Context;
};

// A component that draws a window with a button in it, and can be told to throw inside it.
class Panel : public Component {
 public:
  bool throwInside = false;
  bool leaveScrollOpen = false;
  int clicks = 0;
  Rect rect{100, 100, 300, 200};
  // The window's rectangle is passed in and the returned one stored, so each frame starts from the
  // result of the last.
  void OnGui() override {
    rect = gui::Window(
        7, rect, "Panel",
        [this] {
          if (gui::LayoutButton("press", 100, 50)) {
            ++clicks;
          }
          // Both groups are opened and deliberately not closed.
          if (leaveScrollOpen) {
            gui::BeginScrollView({});
            gui::BeginHorizontal();
          }
          if (throwInside) {
            throw std::runtime_error("drawing failed");
          }
        },
        false);
  }
};

TEST_F(GuiTest, WhileOffEveryCallIsANoOp) {
  EXPECT_FALSE(gui::enabled());
  EXPECT_FALSE(gui::LayoutButton("x", 10, 10));
  const Rect r{1, 2, 3, 4};
  // Content that ran would fail the test from inside the lambda; the rectangle must come back as
  // given.
  const Rect back = gui::Window(
      0, r, "t", [] { FAIL() << "content drawn while off"; }, false);
  EXPECT_EQ(back.x, r.x);
  EXPECT_EQ(back.height, r.height);
  EXPECT_EQ(gui::BeginScrollView({5, 6}).y, 6.0f);
  EXPECT_EQ(gui::DrawData(), nullptr);
}

TEST_F(GuiTest, AWindowKeepsItsRectangleAndItsButtonTakesAClick) {
  gui::Enable({});
  Panel& panel = SceneObject::Create("Panel").AddComponent<Panel>();
  Runtime::Step(1.0 / 60);
  EXPECT_EQ(panel.rect.x, 100.0f);
  EXPECT_EQ(panel.rect.width, 300.0f);
  ASSERT_NE(gui::DrawData(), nullptr);
  // The button sits at the window's content start, below its title bar.
  const Vector2 at{100 + 8 + 50, 600 - (100 + 30 + 25)};
  // The point is (158, 445), with 50 and 25 leading to the middle of the button. Input counts y
  // from the bottom and the window from the top, hence 600 - 155. Press and release go into
  // separate frames.
  Input::Queue(InputEvent::Down(at));
  Runtime::Step(1.0 / 60);
  Input::Queue(InputEvent::Up(at));
  Runtime::Step(1.0 / 60);
  EXPECT_EQ(panel.clicks, 1);
}

TEST_F(GuiTest, AComponentThatThrowsOrLeavesItemsOpenDoesNotBreakThePass) {
  gui::Enable({});
  Panel& panel = SceneObject::Create("Panel").AddComponent<Panel>();
  panel.throwInside = true;
  // Several frames are needed, as state left unbalanced by one throw would upset the next pass.
  for (int i = 0; i < 3; ++i) {
    Runtime::Step(1.0 / 60);
  }
  EXPECT_TRUE(m_Log.Contains("drawing failed"));
  panel.throwInside = false;
  panel.leaveScrollOpen = true;
  Runtime::Step(1.0 / 60);
  panel.leaveScrollOpen = false;
  // A normal frame after the unclosed one must still produce draw lists.
  Runtime::Step(1.0 / 60);
  ASSERT_NE(gui::DrawData(), nullptr);
  EXPECT_GT(gui::DrawData()->CmdListsCount, 0);
}

}  // namespace
}  // namespace engine::testing
