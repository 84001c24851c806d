// Shared by the action tests: a tween engine double that records the tweens the actions start
// and finishes them on request, and a fixture with empty action pools, an initialised runner
// and the error lines of the run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "host/services/action_containers.h"
#include "host/services/action_mgr.h"
#include "host/services/actions.h"
#include "host/services/tween_actions.h"
#include "tests/host/services/services_fixture.h"

namespace morna_test {

// No time passes in this double: a tween stays open until a test calls Finish or the code under
// test kills it, so the test decides the order in which actions end.
class FakeTweener : public host::IActionTweener {
 public:
  struct Tween {
    std::string kind;  // "move", "rotate", "scale", "fade"
    // An untyped address is enough because it only identifies the object, and it lets transforms
    // and graphics share one record.
    const void* target = nullptr;
    engine::Vector3 to;
    float alpha = 0;
    float duration = 0;
    host::ActionEase ease = -1;  // -1: never set
    std::function<void()> onComplete;
    bool killed = false;
    bool finished = false;
  };

  TweenId LocalMove(engine::Transform& t, engine::Vector3 to, float duration) override {
    return Add("move", &t, to, 0, duration);
  }
  TweenId LocalRotate(engine::Transform& t, engine::Vector3 to, float duration) override {
    return Add("rotate", &t, to, 0, duration);
  }
  TweenId LocalScale(engine::Transform& t, engine::Vector3 to, float duration) override {
    return Add("scale", &t, to, 0, duration);
  }
  TweenId FadeAlpha(engine::Graphic& g, float alpha, float duration) override {
    return Add("fade", &g, {}, alpha, duration);
  }
  // at() throws for an unknown id, so setting an ease on a tween that was never started fails the
  // test.
  void SetEase(TweenId id, host::ActionEase ease) override { tweens.at(id).ease = ease; }
  void OnComplete(TweenId id, std::function<void()> cb) override {
    tweens.at(id).onComplete = std::move(cb);
  }
  // Unknown ids are ignored. A killed tween stays in the map with its flag set and its callback is
  // not run, so tests can still inspect it.
  void Kill(TweenId id) override {
    if (auto it = tweens.find(id); it != tweens.end()) {
      it->second.killed = true;
    }
  }

  // Ends a tween the way the engine does: its completion callback runs once.
  void Finish(TweenId id) {
    Tween& t = tweens.at(id);
    // A killed or already finished tween must not complete; the check fails the test and returns
    // before the callback.
    ASSERT_FALSE(t.killed || t.finished);
    // Set before the callback, so code that runs inside it already sees this tween as finished.
    t.finished = true;
    if (t.onComplete) {
      // The callback may start further tweens. Inserting into a std::map leaves references to
      // existing entries valid, so `t` survives that.
      t.onComplete();
    }
  }

  std::map<TweenId, Tween> tweens;

 private:
  TweenId Add(std::string kind, const void* target, engine::Vector3 to, float alpha,
              float duration) {
    // The counter is raised first, so the first tween has id 1 and iterating the map gives the
    // tweens in the order they were started.
    Tween& t = tweens[++m_Next];
    t.kind = std::move(kind);
    t.target = target;
    t.to = to;
    t.alpha = alpha;
    t.duration = duration;
    return m_Next;
  }
  TweenId m_Next = 0;
};

// Empties the pools of every action class.
inline void ClearActionPools() {
  // The pools are reached through Instance() and outlive a single test. A new pooled action class
  // needs its own line here, or its leftovers would change the counts of later tests.
  host::CDefaultPool<host::CSequenceContainer>::Instance()->Clear();
  host::CDefaultPool<host::CSpawnContainer>::Instance()->Clear();
  host::CDefaultPool<host::CRepeatContainer>::Instance()->Clear();
  host::CDefaultPool<host::CRepeatForeverContainer>::Instance()->Clear();
  host::CDefaultPool<host::CDelayAction>::Instance()->Clear();
  host::CDefaultPool<host::CEventAction>::Instance()->Clear();
  host::CDefaultPool<host::CMoveAction>::Instance()->Clear();
  host::CDefaultPool<host::CScaleAction>::Instance()->Clear();
  host::CDefaultPool<host::CAlphaAction>::Instance()->Clear();
  host::CDefaultPool<host::CRotateAction>::Instance()->Clear();
}

template <class T>
int Cached() {
  // Counts the objects resting in the pool of T, not those in use.
  return host::CDefaultPool<T>::Instance()->count();
}

class ActionTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    ClearActionPools();
    runner_ = host::CActionMgr::Instance();
    runner_->Init();
    tweener_ = std::make_shared<FakeTweener>();
    // The runner and the fixture share the fake, so tests can finish the tweens that the runner's
    // actions have started.
    runner_->setTweener(tweener_);
  }
  void TearDown() override {
    // Init comes before the pools are cleared, so anything it hands back to them is removed as
    // well. The runner then lets go of the fake, and the base fixture is torn down last.
    runner_->Init();
    runner_->setTweener(nullptr);
    ClearActionPools();
    ServicesTest::TearDown();
  }

  std::size_t Errors() const { return m_Log->Count(engine::LogLevel::Error); }
  std::size_t Exceptions() const { return m_Log->Count(engine::LogLevel::Exception); }

  host::CActionMgr* runner_ = nullptr;
  std::shared_ptr<FakeTweener> tweener_;
};

}  // namespace morna_test
