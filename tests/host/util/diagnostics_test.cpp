/*
 * Drives the debug console, the performance panel and the frame-rate counter through real engine
 * frames. Each test creates its component on a scene object, steps the runtime with a chosen frame
 * time, and reads the state back. Console tests feed it through the engine log, and one works its
 * window with queued pointer events that take effect as frames run. Frame times and counts are
 * chosen so that the expected rates can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/base/component_registry.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "host/util/debug_console.h"
#include "host/util/diagnostics_registration.h"
#include "host/util/fps_counter.h"
#include "host/util/performance_panel.h"
#include "tests/support/host_fixture.h"

namespace host {
namespace {

using engine::Color;
using engine::Input;
using engine::InputEvent;
using engine::LogLevel;
using engine::Runtime;
using engine::SceneObject;

constexpr int kWidth = 1080;
// Odd on purpose for the window test: half of 1921 is 960.5, and the expected height of 960 shows
// that the fraction is dropped.
constexpr int kHeight = 1921;

class DiagnosticsTest : public morna_test::HostTest {
 protected:
  void SetUp() override {
    engine::Application::setScreenSize(kWidth, kHeight);
    RegisterDiagnosticsComponents();
  }

  static void Frames(int n, double dt = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) {
      Runtime::Step(dt);
    }
  }

  // A press and release at a GUI point (pixels from the top-left corner), one frame each.
  static void Click(float x, float y) {
    // Input counts y from the bottom edge and the GUI from the top, so GUI point (100, 100) is
    // queued as (100, 1821).
    const engine::Vector2 at{x, static_cast<float>(kHeight) - y};
    Input::Queue(InputEvent::Down(at));
    Frames(1);
    Input::Queue(InputEvent::Up(at));
    Frames(1);
    // Parks the pointer off the screen, so that later frames don't find it resting on a button.
    Input::Queue(InputEvent::Move({-100, -100}));
    Frames(1);
  }

  // The scene object owns the console; the reference is good only until that object is destroyed.
  CVeltrixDebugConsole& MakeConsole() {
    auto& console = SceneObject::Create("Console").AddComponent<CVeltrixDebugConsole>();
    Frames(1);  // its first frame: it subscribes to the log
    return console;
  }
};

TEST_F(DiagnosticsTest, ConsoleCollectsByLevelAndNeverAssertions) {
  struct Case {
    const char* name;
    bool error, warning, log;
    LogLevel level;
    bool collected;
  };
  const Case cases[] = {
      {"error by default", true, false, false, LogLevel::Error, true},
      {"exception by default", true, false, false, LogLevel::Exception, true},
      {"warning not by default", true, false, false, LogLevel::Warning, false},
      {"info not by default", true, false, false, LogLevel::Info, false},
      {"warning when asked", false, true, false, LogLevel::Warning, true},
      {"info when asked", false, false, true, LogLevel::Info, true},
      {"error not when off", false, true, true, LogLevel::Error, false},
      {"assertion never", true, true, true, LogLevel::Assert, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& console = MakeConsole();
    console.collectError = c.error;
    console.collectWarning = c.warning;
    console.collectLog = c.log;
    // No frame runs between this write and the check, so the console has to apply its flags and
    // store the entry while the message is being delivered.
    engine::log::Write(c.level, "message", "at trace");
    EXPECT_EQ(console.logs().size(), c.collected ? 1u : 0u);
    if (c.collected && !console.logs().empty()) {
      EXPECT_EQ(console.logs().front(), "message\nat trace");
    }
    // Destruction is only scheduled here; the frame after it lets this console go before the next
    // case creates its own.
    console.sceneObject().ScheduleDestroy();
    Frames(1);
  }
}

TEST_F(DiagnosticsTest, ConsoleIgnoresOtherThreadsAndKeepsTheNewestEntries) {
  auto& console = MakeConsole();
  // Joining first makes sure the worker's message has been sent by the time the list is checked.
  std::thread([] { engine::log::Error("from a worker"); }).join();
  EXPECT_TRUE(console.logs().empty());
  // The bound is inclusive, so one message more than the limit is written and "e0" is pushed out.
  // An entry is message, newline, trace; with no trace it ends in the newline.
  for (std::size_t i = 0; i <= CVeltrixDebugConsole::kMaxEntries; ++i) {
    engine::log::Error("e" + std::to_string(i));
  }
  ASSERT_EQ(console.logs().size(), CVeltrixDebugConsole::kMaxEntries);
  EXPECT_EQ(console.logs().front(), "e1\n");
  EXPECT_EQ(console.logs().back(), "e" + std::to_string(CVeltrixDebugConsole::kMaxEntries) + "\n");
}

TEST_F(DiagnosticsTest, ConsoleWindowStartsAtTheTopHalfOfTheScreen) {
  auto& console = MakeConsole();
  const engine::Rect r = console.windowRect();
  EXPECT_EQ(r.x, 0.0f);
  EXPECT_EQ(r.y, 0.0f);
  EXPECT_EQ(r.width, 1080.0f);
  EXPECT_EQ(r.height, 960.0f);
  EXPECT_FALSE(console.isOpen());
}

// The console driven by pointer clicks through the GUI pass: open, copy, clear, close.
TEST_F(DiagnosticsTest, ConsoleButtonsOpenCopyClearAndClose) {
  engine::gui::Enable({});
  auto& console = MakeConsole();
  Frames(1);
  Click(100, 100);  // "打开控制台" at the top-left corner
  // Everything below clicks inside the window, so the test stops here if it did not open.
  ASSERT_TRUE(console.isOpen());
  Frames(1);

  // The window's buttons: 200 × 200 each in one row below the title bar.
  const float rowY = 140, clearX = 108, closeX = 316, copyX = 524;
  // With old text in the clipboard, an empty result proves that copying an empty list overwrites
  // it.
  engine::Application::setClipboard("old");
  Click(copyX, rowY);
  EXPECT_EQ(engine::Application::clipboard(), "");

  engine::log::Error("a");
  engine::log::Write(LogLevel::Error, "b", "trace");
  Click(copyX, rowY);
  // Each entry is followed by a newline of its own: "a\n" plus "\n", then "b\ntrace" plus "\n".
  EXPECT_EQ(engine::Application::clipboard(), "a\n\nb\ntrace\n");

  Click(clearX, rowY);
  EXPECT_TRUE(console.logs().empty());
  EXPECT_TRUE(console.isOpen());
  EXPECT_EQ(engine::gui::verticalScrollbarWidth(), 40.0f);
  EXPECT_EQ(engine::gui::verticalScrollbarThumbWidth(), 35.0f);

  Click(closeX, rowY);
  EXPECT_FALSE(console.isOpen());
}

TEST_F(DiagnosticsTest, PerformancePanelShows30UntilTheFirstHalfSecond) {
  auto& panel = SceneObject::Create("Panel").AddComponent<CVeltrixPerformancePanel>();
  // Thirty frames of 0.5/31 s make about 0.484 s, short of the half second. The next one completes
  // it, and 31 frames in 0.5 s are 62 per second.
  Frames(30, 0.5 / 31);
  EXPECT_EQ(panel.currentFps(), 30);
  EXPECT_EQ(panel.Readout(), "FPS : 30");
  Frames(1, 0.5 / 31);
  EXPECT_EQ(panel.currentFps(), 62);
  EXPECT_EQ(panel.Readout(), "FPS : 62");
}

TEST_F(DiagnosticsTest, FpsCounterColoursAndDecimals) {
  struct Case {
    float rate;
    Color color;
  };
  // Green starts at 30 inclusive and red ends at 10 inclusive. The colour follows the unrounded
  // rate: 29.96 is yellow although it prints as "30.0" with one decimal.
  const Case colors[] = {{30.0f, Color::Green()},   {60.0f, Color::Green()},
                         {29.96f, Color::Yellow()}, {10.01f, Color::Yellow()},
                         {10.0f, Color::Red()},     {0.0f, Color::Red()}};
  for (const Case& c : colors) {
    EXPECT_EQ(FPSCounter::ColorFor(c.rate), c.color) << c.rate;
  }
  EXPECT_EQ(FPSCounter::FormatRate(29.96f, 1), "30.0");
  EXPECT_EQ(FPSCounter::FormatRate(29.96f, 0), "30");
  // Decimals are held between 0 and 10: -3 acts as 0 and 12 as 10. A float stores 1.25 exactly, so
  // the ten digits carry no rounding noise.
  EXPECT_EQ(FPSCounter::FormatRate(1.25f, -3), "1");
  EXPECT_EQ(FPSCounter::FormatRate(1.25f, 12), "1.2500000000");
}

TEST_F(DiagnosticsTest, FpsCounterReadsOutEveryFrequencySeconds) {
  auto& counter = SceneObject::Create("Fps").AddComponent<FPSCounter>();
  Frames(1, 1.0 / 20);
  EXPECT_EQ(counter.readout(), "");  // nothing measured yet at the first read-out
  // Twelve frames of 0.05 s are 0.6 s, enough for a measured read-out; 20 lies between the limits
  // 10 and 30, hence yellow.
  Frames(12, 1.0 / 20);
  EXPECT_EQ(counter.readout(), "20.0");
  EXPECT_EQ(counter.color(), Color::Yellow());
  counter.nbDecimal = 0;
  // About 1.33 s at the new rate, long enough for a read-out that still mixes in the slower frames
  // to be replaced.
  Frames(80, 1.0 / 60);
  EXPECT_EQ(counter.readout(), "60");
  EXPECT_EQ(counter.color(), Color::Green());
}

TEST_F(DiagnosticsTest, OverlaysAreRegisteredForSceneFiles) {
  // Lookup is by these exact strings, so renaming a registered component breaks it.
  for (const char* name : {"CVeltrixDebugConsole", "CVeltrixPerformancePanel", "FPSCounter"}) {
    EXPECT_NE(engine::ComponentRegistry::Find(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace host
