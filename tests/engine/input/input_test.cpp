/*
 * Checks how events become per-frame input state: the primary pointer, touches, keys and the
 * frame's event list. Events come from Input::Queue or from a source that is polled, and they take
 * effect when Runtime::Step runs a frame. Down and up flags last for one frame, while held state
 * stays until the release. The tests therefore alternate between supplying events and running a
 * frame, and their order matters.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "tests/support/context_fixture.h"

namespace engine {
namespace {

class InputTest : public morna_test::EngineTest {
 protected:
  static void Frame() { Runtime::Step(1.0 / 60.0); }
};

// Plays a fixed list of events, one list per frame.
class ListSource : public InputSource {
 public:
  std::vector<std::vector<InputEvent>> frames;
  void Poll(std::vector<InputEvent>& out) override {
    // Once the lists are used up, further frames get no events. The index moves on with each poll,
    // so list n belongs to poll n and an empty list stands for a quiet frame.
    if (m_Next < frames.size()) {
      for (const InputEvent& e : frames[m_Next]) {
        out.push_back(e);
      }
    }
    ++m_Next;
  }

 private:
  std::size_t m_Next = 0;
};

TEST_F(InputTest, PrimaryPointerStatePerFrame) {
  struct Step {
    std::vector<InputEvent> events;
    bool held, down, up;
    Vector2 position;
  };
  // The rows form one sequence, each starting from the state the previous row left. A press and
  // release within one frame set both flags but leave the button not held. In the last row finger
  // 1 goes down, and neither the button nor the position of the primary pointer changes.
  const Step steps[] = {
      {{InputEvent::Move({5, 5})}, false, false, false, {5, 5}},  // hovering
      {{InputEvent::Down({10, 20})}, true, true, false, {10, 20}},
      {{}, true, false, false, {10, 20}},
      {{InputEvent::Move({15, 25})}, true, false, false, {15, 25}},
      {{InputEvent::Up({16, 26})}, false, false, true, {16, 26}},
      {{}, false, false, false, {16, 26}},
      {{InputEvent::Down({1, 1}), InputEvent::Up({2, 2})}, false, true, true, {2, 2}},
      {{InputEvent::Down({3, 3}, 1)}, false, false, false, {2, 2}},  // another finger
  };
  auto source = std::make_shared<ListSource>();
  for (const Step& s : steps) {
    source->frames.push_back(s.events);
  }
  Input::AddSource(source);
  int frame = 0;
  for (const Step& s : steps) {
    // The rows have no names, so the frame number identifies the failing one.
    SCOPED_TRACE(frame++);
    Frame();
    EXPECT_EQ(Input::GetMouseButton(0), s.held);
    EXPECT_EQ(Input::GetMouseButtonDown(0), s.down);
    EXPECT_EQ(Input::GetMouseButtonUp(0), s.up);
    EXPECT_EQ(Input::mousePosition().xy(), s.position);
    EXPECT_FALSE(Input::GetMouseButton(1));
  }
}

TEST_F(InputTest, TouchesCarryFingerPhaseAndMovement) {
  Input::Queue(InputEvent::Down({10, 10}, 0));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);

  Input::Queue(InputEvent::Down({50, 50}, 3));
  Input::Queue(InputEvent::Move({14, 13}, 0));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // Movement is measured from the previous frame: (14 - 10, 13 - 10) gives (4, 3).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(4, 3));
  EXPECT_EQ(Input::GetTouch(1).fingerId, 3);
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

  Input::Queue(InputEvent::Up({14, 13}, 0));
  Frame();
  ASSERT_EQ(Input::touchCount(), 2);  // an ended touch is still seen in its frame
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // Finger 3 sent no event in this frame, so it turns from Began to Stationary with no movement.
  EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Stationary);
  EXPECT_EQ(Input::GetTouch(1).deltaPosition, Vector2(0, 0));

  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  // With finger 0 gone, finger 3 moves from index 1 to index 0. An index is therefore good for one
  // frame, and the finger id is what identifies a touch over time.
  EXPECT_EQ(Input::GetTouch(0).fingerId, 3);
  EXPECT_EQ(Input::FindTouch(0), nullptr);
  // GetTouch takes an index and throws outside the range, while FindTouch takes a finger id and
  // gives null when there is none.
  EXPECT_THROW(Input::GetTouch(1), std::out_of_range);
  EXPECT_THROW(Input::GetTouch(-1), std::out_of_range);
}

TEST_F(InputTest, KeysAndTheFramesEventList) {
  Input::Queue(InputEvent::KeyDown("space"));
  Frame();
  EXPECT_TRUE(Input::GetKey("space"));
  EXPECT_TRUE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::anyKey());
  ASSERT_EQ(Input::frameEvents().size(), 1u);
  // No event arrives in this frame: the key stays held, but its down flag and the event list are
  // cleared.
  Frame();
  EXPECT_TRUE(Input::GetKey("space"));
  EXPECT_FALSE(Input::GetKeyDown("space"));
  EXPECT_TRUE(Input::frameEvents().empty());
  Input::Queue(InputEvent::KeyUp("space"));
  Frame();
  EXPECT_FALSE(Input::GetKey("space"));
  EXPECT_TRUE(Input::GetKeyUp("space"));
  EXPECT_FALSE(Input::anyKey());
}

TEST_F(InputTest, KeepsWorkingAfterTheFrameDriverIsReset) {
  Input::Queue(InputEvent::Down({1, 1}));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  // The test installs nothing again after this, so Input has to get back into the frame by itself
  // for the release to be seen.
  Runtime::Reset();  // drops every frame hook
  Input::Queue(InputEvent::Up({1, 1}));
  Frame();
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
}

}  // namespace
}  // namespace engine
