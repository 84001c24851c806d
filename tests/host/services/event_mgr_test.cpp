// The event manager with the engine stepped directly: ids, parameters, order, what listeners
// may do during a broadcast, nested broadcasts and failing listeners.
#include "host/services/event_mgr.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/loop/runtime.h"
#include "host/resource/default_pool.h"
#include "tests/host/services/services_fixture.h"

namespace {

using host::CEventHandler;
using host::CEventMgr;
using host::EventArgs;
using host::EventValues;

// Wraps each text in a std::any holding a std::string, the exact type the any_cast in the
// listeners needs. An empty list still gives a non-null pointer to an empty array, which is not
// the same as passing {}, the null EventArgs.
EventArgs Values(std::vector<std::string> texts) {
  auto values = std::make_shared<EventValues>();
  for (auto& t : texts) {
    values->emplace_back(std::move(t));
  }
  return values;
}

class EventMgrTest : public morna_test::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The pool is shared by the whole process, so handlers cached by an earlier test would be
    // added to the counts that tests here compare with exact numbers.
    host::CDefaultPool<CEventHandler>::Instance()->Clear();
    mgr_ = CEventMgr::Instance();
    // Init restarts the ids at 1, which lets tests expect literal ids whatever ran before on the
    // same instance.
    mgr_->Init();
  }
  // A listener that appends `name` to calls_.
  host::EventCallback Record(std::string name) {
    return [this, name = std::move(name)](const EventArgs&) { calls_.push_back(name); };
  }
  // Registers without parameters of its own and returns the id, which is what RemoveByUniqueId
  // takes.
  int Register(int key, std::string name) { return mgr_->RegisterEvent(key, Record(name), {}); }
  // One engine step, the point at which registrations put off by a broadcast take effect.
  void Frame() { engine::Runtime::Step(0.02); }

  CEventMgr* mgr_ = nullptr;
  std::vector<std::string> calls_;
};

TEST_F(EventMgrTest, IdsCountFromOneAcrossKeysAndClearDoesNotRestartThem) {
  EXPECT_EQ(mgr_->sceneObject().name(), "CEventMgr");
  EXPECT_EQ(Register(10, "a"), 1);
  EXPECT_EQ(Register(20, "b"), 2);
  // Both listeners go back to the pool, hence the count of 2, but the id counter keeps its value:
  // the next registration gets 3, so an id kept from before Clear cannot match a new listener.
  mgr_->Clear();
  EXPECT_EQ(mgr_->listenerCount(), 0u);
  EXPECT_EQ(host::CDefaultPool<CEventHandler>::Instance()->count(), 2) << "handed back";
  EXPECT_EQ(Register(10, "c"), 3);
  mgr_->BroadcastEvent(10, false, {});
  mgr_->BroadcastEvent(20, false, {});
  EXPECT_EQ(calls_, std::vector<std::string>{"c"});
  mgr_->Init();
  EXPECT_EQ(Register(10, "d"), 1);
}

TEST_F(EventMgrTest, ListenersGetTheBroadcastArrayOrElseTheirOwn) {
  std::vector<std::string> got;
  auto record = [&](const EventArgs& args) {
    // The null test has to come first, since empty() and at(0) both dereference the pointer.
    got.push_back(!args           ? "null"
                  : args->empty() ? "empty"
                                  : std::any_cast<std::string>(args->at(0)));
  };
  mgr_->RegisterEvent(1, record, Values({"P"}));
  mgr_->RegisterEvent(1, record, {});
  // Both listeners run on each broadcast, so the results come in pairs. A null array lets each
  // fall back to its own ("P", then null), {"B"} replaces both, and an empty but non-null array
  // also counts as given, so "P" is not used.
  mgr_->BroadcastEvent(1, false, {});
  mgr_->BroadcastEvent(1, false, Values({"B"}));
  mgr_->BroadcastEvent(1, false, Values({}));
  EXPECT_EQ(got, (std::vector<std::string>{"P", "null", "B", "B", "empty", "empty"}));
}

TEST_F(EventMgrTest, ListenersRunInRegistrationOrderAndRemovalLeavesTheRest) {
  Register(1, "A");
  const int b = Register(1, "B");
  Register(1, "C");
  Register(2, "other");
  mgr_->BroadcastEvent(1, false, {});
  mgr_->RemoveByUniqueId(b);
  mgr_->RemoveByUniqueId(999);  // unknown: nothing
  mgr_->BroadcastEvent(1, false, {});
  mgr_->BroadcastEvent(3, true, {});  // no listeners: nothing
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "B", "C", "A", "C"}));
  EXPECT_EQ(m_Log->Size(), 0u) << "the manager logs nothing";

  // Broadcast-and-remove calls each once and leaves the key empty.
  calls_.clear();
  // The flag removes only the listeners of the broadcast key: A and C are called here, the next
  // broadcast of key 1 adds nothing, and key 2 still reaches "other".
  mgr_->BroadcastEvent(1, true, {});
  mgr_->BroadcastEvent(1, false, {});
  mgr_->BroadcastEvent(2, false, {});
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "C", "other"}));
}

TEST_F(EventMgrTest, ARegistrationDuringABroadcastWaitsForTheNextFrameStep) {
  int lateId = 0;
  bool once = false;
  mgr_->RegisterEvent(1,
                      [&](const EventArgs&) {
                        calls_.push_back("A");
                        // Without this guard each later broadcast of key 1 would put off one more
                        // "late" and the expected lists would grow.
                        if (!once) {
                          once = true;
                          lateId = Register(1, "late");
                        }
                      },
                      {});
  mgr_->BroadcastEvent(1, false, {});
  EXPECT_EQ(calls_, std::vector<std::string>{"A"});
  EXPECT_TRUE(mgr_->isDirty());
  // The id is handed out at the call although the listener is not yet in effect, so the caller can
  // already use it to remove the registration.
  EXPECT_EQ(lateId, 2);
  // A registration made directly after the broadcast takes effect first.
  Register(1, "direct");
  mgr_->BroadcastEvent(1, false, {});
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "A", "direct"}));
  // The step takes in "late" behind "direct", although "late" has the lower id (2 against 3):
  // listeners run in the order in which they took effect, not by id.
  Frame();
  EXPECT_FALSE(mgr_->isDirty());
  calls_.clear();
  mgr_->BroadcastEvent(1, false, {});
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "direct", "late"}));
}

TEST_F(EventMgrTest, AfterIdleFramesARegistrationPutOffByABroadcastStillTakesEffect) {
  // With nothing waiting the frame leaves the manager out; a put-off registration brings it
  // back, however long it sat out.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 5; ++i) {
      Frame();
    }
    // A fresh key for each round, 10 and then 11, keeps the first round's listeners out of the
    // second round's calls. The second round shows that the manager can drop out of the frame and
    // come back more than once.
    const int key = 10 + round;
    bool once = false;
    mgr_->RegisterEvent(key,
                        [&, key](const EventArgs&) {
                          if (!once) {
                            once = true;
                            Register(key, "late");
                          }
                        },
                        {});
    mgr_->BroadcastEvent(key, false, {});
    ASSERT_TRUE(mgr_->isDirty());
    // A single frame must be enough, however many idle ones went before.
    Frame();
    EXPECT_FALSE(mgr_->isDirty());
    calls_.clear();
    mgr_->BroadcastEvent(key, false, {});
    EXPECT_EQ(calls_, std::vector<std::string>{"late"});
  }
}

TEST_F(EventMgrTest, AWaitingRegistrationCanBeRemovedByIdOrByKey) {
  std::vector<int> ids;
  mgr_->RegisterEvent(1,
                      [&](const EventArgs&) {
                        ids.push_back(Register(1, "by id"));
                        ids.push_back(Register(1, "by key"));
                        ids.push_back(Register(2, "kept"));
                        // Removes a registration that is still waiting, from inside the broadcast
                        // that put it off. Of the three made here, "by key" and "kept" remain,
                        // hence the waiting count of 2.
                        mgr_->RemoveByUniqueId(ids[0]);
                      },
                      {});
  mgr_->BroadcastEvent(1, false, {});
  EXPECT_EQ(mgr_->waitingCount(), 2u);
  // Works on both sets: it removes the listener in effect under key 1 and the waiting "by key",
  // leaving just "kept" of key 2.
  mgr_->RemoveByEventKey(1);
  EXPECT_EQ(mgr_->waitingCount(), 1u);
  Frame();
  mgr_->BroadcastEvent(1, false, {});
  mgr_->BroadcastEvent(2, false, {});
  EXPECT_EQ(calls_, std::vector<std::string>{"kept"});
  EXPECT_EQ(host::CDefaultPool<CEventHandler>::Instance()->count(), 1)
      << "the listener in effect went back to its pool; waiting ones are dropped";
}

TEST_F(EventMgrTest, RemovalsDuringABroadcastTakeEffectAtOnce) {
  int laterId = 0;
  // laterId is captured by reference because its value is only known once the second listener has
  // been registered, after this one.
  mgr_->RegisterEvent(1, [&](const EventArgs&) { mgr_->RemoveByUniqueId(laterId); }, {});
  laterId = Register(1, "later");
  mgr_->BroadcastEvent(1, false, {});
  // "later" was in effect when the broadcast began and is still skipped, so a removal counts for
  // listeners whose turn has not come yet.
  EXPECT_TRUE(calls_.empty());

  // A listener that removes its own key, or clears everything, ends the calls of its key; it
  // may also remove itself while it runs.
  for (const std::string how : {"key", "clear", "self"}) {
    mgr_->Init();
    calls_.clear();
    int selfId = 0;
    Register(5, "before");
    // selfId is also read through a reference: the id is returned only after the callback has been
    // built.
    selfId = mgr_->RegisterEvent(5,
                                 [&, how](const EventArgs&) {
                                   calls_.push_back("remover");
                                   if (how == "key") {
                                     mgr_->RemoveByEventKey(5);
                                   } else if (how == "clear") {
                                     mgr_->Clear();
                                   } else {
                                     mgr_->RemoveByUniqueId(selfId);
                                   }
                                 },
                                 {});
    Register(5, "after");
    mgr_->BroadcastEvent(5, false, {});
    // Removing itself takes out one listener, so "after" still gets its turn. With "key" and
    // "clear", "after" is gone before its turn comes.
    const std::vector<std::string> expected =
        how == "self" ? std::vector<std::string>{"before", "remover", "after"}
                      : std::vector<std::string>{"before", "remover"};
    EXPECT_EQ(calls_, expected) << how;
  }
}

TEST_F(EventMgrTest, RegistrationsWaitUntilTheOutermostBroadcastHasEnded) {
  // The first listener of key 1 broadcasts key 2, whose end must not release the hold: the
  // registration made by the next listener of key 1 still waits.
  Register(2, "inner");
  mgr_->RegisterEvent(1, [&](const EventArgs&) { mgr_->BroadcastEvent(2, false, {}); }, {});
  bool registered = false;
  mgr_->RegisterEvent(1,
                      [&](const EventArgs&) {
                        calls_.push_back("outer");
                        if (!registered) {
                          registered = true;
                          Register(1, "new");
                        }
                      },
                      {});
  mgr_->BroadcastEvent(1, false, {});
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner", "outer"}));
  EXPECT_EQ(mgr_->waitingCount(), 1u);
  // No broadcast is running any more, yet one registration still waits: the end of the outermost
  // broadcast does not take it in, the next frame step does.
  EXPECT_FALSE(mgr_->isBroadcasting());
  Frame();
  calls_.clear();
  mgr_->BroadcastEvent(1, false, {});
  // "inner" comes first because the nested broadcast runs to its end inside the first listener of
  // key 1, before the second one is called.
  EXPECT_EQ(calls_, (std::vector<std::string>{"inner", "outer", "new"}));
}

TEST_F(EventMgrTest, AFailingListenerIsOneExceptionLineAndTheBroadcastGoesOn) {
  Register(1, "A");
  mgr_->RegisterEvent(1, [](const EventArgs&) { throw std::runtime_error("listener broke"); }, {});
  Register(1, "C");
  mgr_->BroadcastEvent(1, false, {});
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "C"}));
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Exception), 1u);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Exception, "listener broke"));
  // The throw must not leave the broadcasting state set. If it did, the registration of "D" below
  // would be put off and the waiting count would be 1.
  EXPECT_FALSE(mgr_->isBroadcasting());
  // Not locked: a registration now takes effect at once.
  Register(1, "D");
  EXPECT_EQ(mgr_->waitingCount(), 0u);
  calls_.clear();
  mgr_->BroadcastEvent(1, false, {});
  // The throwing listener records nothing, so it does not show in this list.
  EXPECT_EQ(calls_, (std::vector<std::string>{"A", "C", "D"}));
}

TEST_F(EventMgrTest, ManyRemovalsKeepTheOrderOfTheRest) {
  std::vector<int> ids;
  for (int i = 0; i < 100; ++i) {
    ids.push_back(Register(7, std::to_string(i)));
  }
  for (int i = 0; i < 100; ++i) {
    // Keeps the ten listeners 3, 13, 23 and so on up to 93, and removes the other ninety,
    // scattered across the whole list.
    if (i % 10 != 3) {
      mgr_->RemoveByUniqueId(ids[static_cast<std::size_t>(i)]);
    }
  }
  Register(7, "last");
  // The id of a survivor must still find its listener after ninety removals around it. Nine of the
  // old ones are left, and "last", registered after the removals, runs behind them.
  mgr_->RemoveByUniqueId(ids[13]);
  mgr_->BroadcastEvent(7, false, {});
  EXPECT_EQ(calls_, (std::vector<std::string>{"3", "23", "33", "43", "53", "63", "73", "83", "93",
                                              "last"}));
}

}  // namespace
