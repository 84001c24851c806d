/*
 * Plays scripted input from JSON, read from a file or given as text, against a small popup scene
 * that is itself loaded from JSON. A script is checked as a whole when loaded and its events come
 * due later, by frame number or by time, while the tests step through frames. Results are read
 * from static counters in the test components, the input state, the application focus and the log.
 * The component types must be registered before a scene can name them, and the static state has to
 * be reset because it outlives each test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/loop/runtime.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/input_script.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

// Counts the "OnOk" messages its object gets.
class OkHandler : public Component {
 public:
  // Static because the scene loader creates the component, so tests can read the count without
  // looking up the instance.
  static int& count() {
    static int n = 0;
    return n;
  }
  void OnCreate() override {
    // The name must match the "method" of the stored listener in the scene text, since the button
    // reaches this handler by message name alone.
    RegisterMessage("OnOk", [](const std::string&) { ++count(); });
  }
};

// A popup with an OK button whose stored click listener sends "OnOk" to Handler. The canvas is
// scaled by 2 (a 540x960 layout on the 1080x1920 screen).
constexpr const char* kScene = R"({"objects": [
  {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
  {"name": "Handler", "components": [{"type": "OkHandler"}]},
  {"name": "Canvas",
   "components": [{"type": "Canvas"},
                  {"type": "CanvasScaler", "referenceResolution": [540, 960]}],
   "children": [
     {"name": "Popup", "components": [{"type": "UIRect", "sizeDelta": [400, 300]}],
      "children": [
        {"name": "btn_ok",
         "components": [
           {"type": "UIRect", "anchoredPosition": [100, -50], "sizeDelta": [120, 60]},
           {"type": "Image", "color": "#FF8800"},
           {"type": "Button",
            "onClick": {"persistentListeners": [{"target": {"ref": "Handler"}, "method": "OnOk"}]}}
        ]}
      ]}
   ]}
]})";

class InputScriptTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // Has to come before the scene is loaded, because the scene text refers to this type by name.
    MORNA_REGISTER_COMPONENT(OkHandler);
    OkHandler::count() = 0;
    ASSERT_TRUE(LoadSceneText(kScene, "popup.json"));
    // Loading may succeed and still log something, so the log must be empty as well. The streamed
    // message is evaluated only on failure, so front() is not called on an empty list.
    ASSERT_TRUE(m_Log->entries().empty()) << m_Log->entries().front().message;
  }
  std::string WriteScript(const std::string& text) {
    // The running test's name is part of the file name, so tests do not overwrite each other's
    // scripts.
    const auto path = std::filesystem::path(MORNA_BINARY_DIR) /
                      (std::string("input_script_") +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the caller loads it.
    std::ofstream(path) << text;
    return path.string();
  }
};

TEST_F(InputScriptTest, ClicksAButtonAtAnObjectPath) {
  Button* button = SceneObject::Find("Canvas/Popup/btn_ok")->GetComponent<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_EQ(button->onClick().persistentListenerCount(), 1);
  EXPECT_EQ(button->onClick().runtimeListenerCount(), 0);
  int runtime = 0;
  // A second counter for a run-time listener, to show that a scripted click reaches both kinds of
  // listener.
  button->onClick().AddListener([&] { ++runtime; });

  // The click at (10, 10) misses the button. The down and up in frames 3 and 4 make one click, and
  // the timed click makes the second.
  const std::string path = WriteScript(R"({"events": [
    {"frame": 2, "type": "click", "x": 10, "y": 10},
    {"frame": 3, "type": "down", "path": "Canvas/Popup/btn_ok"},
    {"frame": 4, "type": "up", "path": "Canvas/Popup/btn_ok"},
    {"time": 0.1, "type": "click", "path": "Canvas/Popup/btn_ok"}
  ]})");
  ASSERT_EQ(LoadInputScript(path).error(), "");
  Frames(5);
  // Five frames cover all the events given by frame. The timed one is not due yet, so exactly one
  // click has arrived.
  EXPECT_EQ(OkHandler::count(), 1);
  EXPECT_EQ(runtime, 1);
  Frames(1);  // frame 6 at 1/60 s each: time 0.1
  EXPECT_EQ(OkHandler::count(), 2);
  EXPECT_EQ(runtime, 2);

  // The centre of the button on the screen: the canvas doubles (100, -50) canvas units.
  const Result<Vector2> point = ScreenPointOf(button->sceneObject());
  ASSERT_TRUE(point) << point.error();
  ExpectNear(*point, {540 + 200, 960 - 100});
}

TEST_F(InputScriptTest, APathThatNamesNothingWhenDueIsReportedAndSkipped) {
  // Loading succeeds although the path names nothing, because paths are looked up only when their
  // event is due.
  ASSERT_EQ(LoadInputScriptText(R"([{"frame": 1, "type": "click", "path": "Canvas/Nope"},
                                     {"frame": 2, "type": "keyDown", "key": "return"}])",
                                "inline.json")
                .error(),
            "");
  Frames(1);
  // The message carries the script's name, the event's index counted from 0 and the path, enough
  // to find the entry.
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "inline.json: event 0 (\"Canvas/Nope\")"));
  // The failed click leaves no partial input behind, such as a down without its up.
  EXPECT_TRUE(Input::frameEvents().empty());
  Frames(1);
  // The event after the failed one still plays in its own frame.
  EXPECT_TRUE(Input::GetKeyDown("return"));
}

// Counts the focus changes its object hears.
class FocusListener : public Component {
 public:
  // Collects "+" for a gain and "-" for a loss, so one string shows both the number of changes and
  // their order.
  static std::string& heard() {
    static std::string text;
    return text;
  }
  void OnFocusChanged(bool focused) override { heard() += focused ? "+" : "-"; }
};

TEST_F(InputScriptTest, FocusEventsChangeTheApplicationFocusWhenDue) {
  MORNA_REGISTER_COMPONENT(FocusListener);
  FocusListener::heard().clear();
  SceneObject::Create("Listener").AddComponent<FocusListener>();
  // Two losses fall due in the same frame to show that the second, which changes nothing, is not
  // passed on to listeners.
  ASSERT_EQ(LoadInputScriptText(R"([{"frame": 2, "type": "focusLost"},
                                     {"frame": 2, "type": "focusLost"},
                                     {"frame": 4, "type": "focusGained"}])",
                                "focus.json")
                .error(),
            "");
  // Nothing is due in frame 1, so the focus is still there. It goes in frame 2 and returns in
  // frame 4.
  Frames(1);
  EXPECT_TRUE(Runtime::focused());
  Frames(1);
  EXPECT_FALSE(Runtime::focused());
  Frames(2);
  EXPECT_TRUE(Runtime::focused());
  EXPECT_EQ(FocusListener::heard(), "-+");  // repeating the current state tells nobody
}

TEST_F(InputScriptTest, BadScriptsAreRefusedWithTheReasonAndPlayNothing) {
  struct Case {
    const char* text;
    const char* reason;
  };
  // Each reason is a fragment of the expected message. The number 1e999 is too large for a double
  // and counts as invalid JSON. Frame numbers start at 1, so 0 is refused. In the last row a good
  // event comes before a bad entry, and the whole script is still refused.
  const Case cases[] = {
      {"not json", "not valid JSON"},
      {R"([{"frame": 1, "type": "down", "x": 1e999, "y": 2}])", "not valid JSON"},
      {R"({"events": 3})", "\"events\" must be a list"},
      {R"({"evts": []})", "unknown key \"evts\""},
      {R"([{"type": "down", "x": 1, "y": 2}])", "events[0]: needs exactly one of"},
      {R"([{"frame": 1, "time": 0, "type": "down", "x": 1, "y": 2}])", "exactly one of"},
      {R"([{"frame": 0, "type": "down", "x": 1, "y": 2}])", "\"frame\" must be a whole number"},
      {R"([{"time": -1, "type": "down", "x": 1, "y": 2}])", "\"time\" must be a number"},
      {R"([{"frame": 1, "type": "press", "x": 1, "y": 2}])", "unknown type \"press\""},
      {R"([{"frame": 1, "type": "down", "x": 1}])", "\"x\" and \"y\" must both be numbers"},
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 1, "path": "a"}])", "either"},
      {R"([{"frame": 1, "type": "down", "x": 1, "y": 1, "finger": 12}])", "\"finger\""},
      {R"([{"frame": 1, "type": "keyDown"}])", "needs a \"key\""},
      {R"([{"frame": 1, "type": "key", "key": "a", "x": 3}])", "takes only \"key\""},
      {R"([{"frame": 1, "type": "focusLost", "key": "a"}])", "a focus event takes only"},
      {R"([{"frame": 1, "type": "up", "x": 1, "y": 1, "colour": 2}])", "unknown key \"colour\""},
      {R"([{"frame": 1, "type": "click", "x": 1, "y": 1}, 7])", "events[1]: expected an object"},
  };
  for (const Case& c : cases) {
    const std::string error = LoadInputScriptText(c.text, "bad.json").error();
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.text << " -> " << error;
    // The source name given to the loader must be in the message too, so that a user can tell
    // which script was refused.
    EXPECT_NE(error.find("bad.json"), std::string::npos) << error;
  }
  EXPECT_NE(LoadInputScript("/nonexistent/input.json").error().find("cannot be read"),
            std::string::npos);
  // The refused events named frame 1, so three frames would have played any that had been kept.
  Frames(3);
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_EQ(OkHandler::count(), 0);
}

}  // namespace
}  // namespace engine::testing
