// Named string messages: queued from any thread, delivered at the start of the next frame.
#include <gtest/gtest.h>

#include <thread>

#include "loop_fixture.h"

namespace engine::testing {
namespace {

// Handles "OnResult" and records each text twice: in its own list, to check content per receiver,
// and in the shared journal, to check order against lifecycle calls.
class Receiver : public Component {
 public:
  std::vector<std::string> got;
  void OnCreate() override {
    RegisterMessage("OnResult", [this](const std::string& text) {
      got.push_back(text);
      Note(name() + " got " + text);
    });
  }
};

// Registers no handler. Placed between two receivers, it shows that delivery passes over such a
// component and goes on to the next.
class Bystander : public Component {};

using MessageTest = LoopTest;

TEST_F(MessageTest, DeliveredAtTheStartOfTheNextFrameToEveryHandler) {
  SceneObject& target = SceneObject::Create("~CMaxAdSDK");
  Receiver& first = target.AddComponent<Receiver>();
  target.AddComponent<Bystander>();
  Receiver& second = target.AddComponent<Receiver>();
  target.AddComponent<Tracer>();
  // Drops the creation entries, so that index 0 below is the first thing the frame itself did.
  TakeJournal();

  SendMessage("~CMaxAdSDK", "OnResult", "{\"ok\":true}");
  EXPECT_TRUE(first.got.empty());  // nothing until a frame runs
  EXPECT_EQ(MessageQueue::pending(), 1u);
  Runtime::Step(kDt);
  EXPECT_EQ(first.got, (std::vector<std::string>{"{\"ok\":true}"}));
  EXPECT_EQ(second.got, first.got);
  const Lines journal = TakeJournal();
  // Guards the indexing below. Entry 1 belongs to the second receiver, which puts Start at index
  // 2.
  ASSERT_GE(journal.size(), 3u);
  EXPECT_EQ(journal[0], "~CMaxAdSDK got {\"ok\":true}");  // before Start and Update
  EXPECT_EQ(journal[2], "~CMaxAdSDK:Start");
  EXPECT_EQ(m_Log->Size(), 0u);
}

TEST_F(MessageTest, SentFromOtherThreads) {
  Receiver& r = SceneObject::Create("receiver").AddComponent<Receiver>();
  constexpr int kThreads = 4;
  constexpr int kEach = 250;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) {
        SendMessage("receiver", "OnResult", std::to_string(t) + ":" + std::to_string(i));
      }
    });
  }
  // Frames run while the threads send; every message arrives exactly once, in order per thread.
  while (r.got.size() < kThreads * kEach) {
    Runtime::Step(kDt);
    // Bounds the wait, so a lost message ends in a failed size check below instead of an endless
    // loop.
    if (Time::frameCount() > 100000) {
      break;
    }
  }
  for (auto& th : threads) {
    th.join();
  }
  // Runs after all senders have finished, so a message delivered twice would still show up as a
  // count above 4 * 250 = 1000.
  Runtime::Step(kDt);
  ASSERT_EQ(r.got.size(), static_cast<std::size_t>(kThreads * kEach));
  std::vector<int> next(kThreads, 0);
  for (const std::string& m : r.got) {
    const int t = std::stoi(m.substr(0, m.find(':')));
    const int i = std::stoi(m.substr(m.find(':') + 1));
    // Threads may interleave freely, so each has its own counter. For "2:17", next[2] must be 17
    // and then becomes 18; a gap, repeat or swap within one thread fails here.
    EXPECT_EQ(i, next[t]++);
  }
}

TEST_F(MessageTest, UnknownObjectOrMethodGivesExactlyOneWarning) {
  SceneObject& o = SceneObject::Create("known");
  o.AddComponent<Receiver>();
  SceneObject& hidden = SceneObject::Create("hidden");
  hidden.AddComponent<Receiver>();
  // An inactive object is treated like a missing one: its receiver has a handler, yet the warning
  // says no active object has that name.
  hidden.SetActive(false);
  struct Case {
    const char* object;
    const char* method;
    const char* warning;
  };
  const Case cases[] = {
      {"nobody", "OnResult", "no active object named 'nobody'"},
      {"hidden", "OnResult", "no active object named 'hidden'"},
      {"known", "OnMissing", "no component of 'known' handles it"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.object);
    // Clears the previous case's warning, so the size check counts this message alone.
    m_Log->Clear();
    SendMessage(c.object, c.method, "x");
    Runtime::Step(kDt);
    ASSERT_EQ(m_Log->Size(), 1u);
    EXPECT_EQ(m_Log->Count(LogLevel::Warning), 1u);
    EXPECT_TRUE(m_Log->Contains(LogLevel::Warning, c.warning));
    EXPECT_TRUE(m_Log->Contains(LogLevel::Warning, c.method));
  }
}

TEST_F(MessageTest, SentDuringDeliveryWaitsForTheNextFrame) {
  SceneObject& o = SceneObject::Create("echo");
  Receiver& r = o.AddComponent<Receiver>();
  // The handler queues a new message while the queue is being delivered. The first Step delivers
  // "Ping" and the second delivers "OnResult", so handlers that answer each other cannot keep one
  // frame from ending.
  r.RegisterMessage("Ping", [](const std::string& text) { SendMessage("echo", "OnResult", text); });
  SendMessage("echo", "Ping", "p");
  Runtime::Step(kDt);
  EXPECT_TRUE(r.got.empty());
  Runtime::Step(kDt);
  EXPECT_EQ(r.got, (std::vector<std::string>{"p"}));
}

}  // namespace
}  // namespace engine::testing
