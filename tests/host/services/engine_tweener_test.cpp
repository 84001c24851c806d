// The tween actions on the engine's own tween engine: what CActionMgr::Init plugs in when no
// tweener is set.
#include "host/services/engine_tweener.h"

#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "engine/tween/ease.h"
#include "host/services/action_mgr.h"
#include "host/services/tween_actions.h"
#include "tests/support/tween_fixture.h"

namespace {

using engine::testing::TweenTest;

TEST_F(TweenTest, AMoveActionRunsOnTheEngineTweensAndReportsItsEnd) {
  auto& go = engine::SceneObject::Create("mover");
  host::EngineTweener tweener;
  host::CActionMgr::Instance()->setTweener(
      std::shared_ptr<host::IActionTweener>(&tweener, [](host::IActionTweener*) {}));
  auto move =
      host::CMoveAction::Allocate(&go, {4, 0, 0}, 1.0f, static_cast<int>(engine::EaseType::Linear));
  EXPECT_FALSE(move->OnExecute(0.0f));
  Frames(2);  // half of the second
  EXPECT_NEAR(go.transform().localPosition().x, 2.0f, 1e-4f);
  EXPECT_FALSE(move->OnExecute(0.0f));
  Frames(2);
  EXPECT_NEAR(go.transform().localPosition().x, 4.0f, 1e-4f);
  EXPECT_TRUE(move->OnExecute(0.0f));
  host::CActionMgr::Instance()->setTweener(nullptr);
}

TEST_F(TweenTest, AnIdKeptAfterItsTweenEndedReachesNoOtherTween) {
  auto& a = engine::SceneObject::Create("a");
  auto& b = engine::SceneObject::Create("b");
  host::EngineTweener tweener;
  const auto first = tweener.LocalMove(a.transform(), {1, 0, 0}, 0.25f);
  Frames(2);  // the first has ended; its slot is free again
  const auto second = tweener.LocalMove(b.transform(), {8, 0, 0}, 1.0f);
  EXPECT_NE(first, second);
  tweener.Kill(first);  // stale: must not kill the second
  Frames(4);
  EXPECT_NEAR(b.transform().localPosition().x, 8.0f, 1e-4f);
  bool completed = false;
  tweener.OnComplete(second, [&] { completed = true; });  // ended: ignored, nothing crashes
  tweener.SetEase(0, 3);
  EXPECT_FALSE(completed);
}

TEST_F(TweenTest, TheRunnerPlugsInTheEngineTweensUnlessOneIsSet) {
  host::CActionMgr::Instance()->setTweener(nullptr);
  host::CActionMgr::Instance()->Init();
  EXPECT_NE(dynamic_cast<host::EngineTweener*>(host::CActionMgr::Instance()->tweener()), nullptr);
  host::CActionMgr::Instance()->setTweener(nullptr);
}

}  // namespace
