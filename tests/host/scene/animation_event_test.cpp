// AddAnimationEvent: immediate and deferred clip events, and their callbacks reached through
// the animator's "InvokeFunc" events.
#include "host/scene/animation_event.h"

#include <gtest/gtest.h>

#include "engine/animation/animator.h"
#include "engine/base/scene_object.h"
#include "engine/loop/runtime.h"
#include "tests/support/context_fixture.h"

namespace {

using engine::AnimationClip;
using engine::Animator;
using host::AddAnimationEvent;

class AnimationEventTest : public morna_test::EngineTest {
 protected:
  // Returns the string parameters in the order the clip holds its events, which is by time and not
  // by attachment. On the way it checks that each event calls InvokeFunc, the one function through
  // which the names are dispatched.
  static std::vector<std::string> Names(const AnimationClip& clip) {
    std::vector<std::string> names;
    for (const auto& e : clip.events()) {
      EXPECT_EQ(e.functionName, "InvokeFunc");
      names.push_back(e.stringParameter);
    }
    return names;
  }
  engine::SceneObject& m_Go = engine::SceneObject::Create("hero");
  Animator& m_Animator = m_Go.AddComponent<Animator>();
  std::shared_ptr<AnimationClip> m_Clip = std::make_shared<AnimationClip>("attack", 1.0f);
  std::vector<std::string> m_Called;
  // The text is captured by copy because the callback runs long after Note has returned.
  AddAnimationEvent::Callback Note(std::string what) {
    return [this, what] { m_Called.push_back(what); };
  }
};

TEST_F(AnimationEventTest, AddEventAttachesAtOnceAndTheAnimatorCallsItAtItsTime) {
  ASSERT_TRUE(AddAnimationEvent::AddEvent(&m_Animator, m_Clip, "hit", Note("hit"), 0.5f));
  EXPECT_EQ(Names(*m_Clip), (std::vector<std::string>{"hit"}));
  // A name can be registered once per object. The refusal comes before the clip is changed, so the
  // 0.2 s event does not appear.
  EXPECT_FALSE(AddAnimationEvent::AddEvent(&m_Animator, m_Clip, "hit", Note("again"), 0.2f));
  EXPECT_EQ(m_Log.Count("AddAnimationEvent Error : the event 'hit' is registered"), 1u);
  EXPECT_EQ(m_Clip->events().size(), 1u) << "the clip is untouched";
  EXPECT_FALSE(AddAnimationEvent::AddEvent(nullptr, m_Clip, "x", Note("x"), 0));

  // Another object with the same name: registered there, but the clip has the event already.
  auto& other = engine::SceneObject::Create("other").AddComponent<Animator>();
  // The callback is registered on the other object, so the call succeeds, but the clip keeps its
  // single event at 0.5 s and the 0.9 s is not used.
  ASSERT_TRUE(AddAnimationEvent::AddEvent(&other, m_Clip, "hit", Note("other"), 0.9f));
  EXPECT_EQ(m_Clip->events().size(), 1u);

  m_Animator.AddClip(m_Clip, "attack");
  m_Animator.Play("attack");
  // Three steps of 0.25 s reach 0.75 s and cross the event at 0.5 s once. Only the object that
  // plays the clip is called, so "other" is not noted.
  for (int i = 0; i < 3; ++i) {
    engine::Runtime::Step(0.25);
  }
  EXPECT_EQ(m_Called, (std::vector<std::string>{"hit"}));

  // Only the callback is removed. The replay below runs a full second, so the clip event fires
  // again and finds no callback under its name.
  AddAnimationEvent::AddScript(m_Go).RemoveEvent("hit");
  m_Animator.Play("attack");
  for (int i = 0; i < 4; ++i) {
    engine::Runtime::Step(0.25);
  }
  EXPECT_EQ(m_Called.size(), 1u) << "a removed name does nothing";
  EXPECT_EQ(m_Clip->events().size(), 1u) << "its clip event stays";
  EXPECT_EQ(&AddAnimationEvent::AddScript(m_Go), m_Go.GetComponent<AddAnimationEvent>());
}

// Each clip takes one pending event per frame, the newest first. The first step therefore attaches
// "second" to one clip and "step" to the other, leaving 1 pending, and the next step attaches
// "first".
TEST_F(AnimationEventTest, DeferredEventsAttachOnePerClipPerFrameNewestFirst) {
  AddAnimationEvent& events = AddAnimationEvent::AddScript(m_Go);
  auto other = std::make_shared<AnimationClip>("walk", 1.0f);
  ASSERT_TRUE(events.AddEventDelay(nullptr, m_Clip, "first", Note("first"), 0.1f));
  ASSERT_TRUE(events.AddEventDelay(nullptr, m_Clip, "second", Note("second"), 0.2f));
  ASSERT_TRUE(events.AddEventDelay(nullptr, other, "step", Note("step"), 0.3f));
  EXPECT_EQ(events.pendingCount(), 3);
  EXPECT_TRUE(m_Clip->events().empty());

  engine::Runtime::Step(0.1);
  EXPECT_EQ(Names(*m_Clip), (std::vector<std::string>{"second"}));
  EXPECT_EQ(Names(*other), (std::vector<std::string>{"step"}));
  EXPECT_EQ(events.pendingCount(), 1);
  engine::Runtime::Step(0.1);
  // The clip lists its events by time, 0.1 s before 0.2 s, while AttachedNames below keeps the
  // order of attachment, so the two lists run opposite ways.
  EXPECT_EQ(Names(*m_Clip), (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(events.pendingCount(), 0);
  EXPECT_EQ(AddAnimationEvent::AttachedNames(m_Clip),
            (std::vector<std::string>{"second", "first"}));

  // A name the clip's shared list holds adds nothing, on any object; the earlier callback stays.
  AddAnimationEvent& elsewhere = AddAnimationEvent::AddScript(engine::SceneObject::Create("b"));
  // The call returns true although nothing is queued, so the result alone does not tell whether an
  // event was added; the pending counts show it.
  ASSERT_TRUE(elsewhere.AddEventDelay(nullptr, m_Clip, "first", Note("late"), 0.5f));
  ASSERT_TRUE(events.AddEventDelay(nullptr, m_Clip, "first", Note("replaced"), 0.5f));
  EXPECT_EQ(elsewhere.pendingCount(), 0);
  EXPECT_EQ(events.pendingCount(), 0);
  engine::Runtime::Step(0.1);
  EXPECT_EQ(m_Clip->events().size(), 2u);
  // This runs the callback given first, since "replaced" was not stored, and an unknown name is
  // ignored.
  events.InvokeFunc("first");
  events.InvokeFunc("unknown");
  EXPECT_EQ(m_Called, (std::vector<std::string>{"first"}));
  EXPECT_FALSE(events.AddEventDelay(nullptr, nullptr, "none", Note("none"), 0));
}

TEST_F(AnimationEventTest, AQueuedNameAttachedMeanwhileIsDroppedAndEndsThatFrame) {
  AddAnimationEvent& a = AddAnimationEvent::AddScript(m_Go);
  AddAnimationEvent& b = AddAnimationEvent::AddScript(engine::SceneObject::Create("b"));
  // Both calls are accepted because the name is not yet attached to the clip. In the step,
  // whichever object runs first attaches it, and the other finds it on the clip's shared list and
  // drops its own entry.
  ASSERT_TRUE(a.AddEventDelay(nullptr, m_Clip, "same", Note("a"), 0.1f));
  ASSERT_TRUE(b.AddEventDelay(nullptr, m_Clip, "same", Note("b"), 0.2f));
  engine::Runtime::Step(0.1);
  EXPECT_EQ(Names(*m_Clip), (std::vector<std::string>{"same"})) << "attached once";
  EXPECT_EQ(a.pendingCount() + b.pendingCount(), 0);
}

}  // namespace
