// The tween actions against a tween engine double: when the tween starts, what it is given,
// when the action completes, and what Reset and hand-back kill.
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/host/services/action_fixture.h"

namespace {

using namespace morna_test;

using TweenActionTest = ActionTest;

// The three kinds share one contract, so they run through the same checks. The steps call
// OnExecute directly, without the runner.
TEST_F(TweenActionTest, EachActionStartsItsTweenOnTheFirstStepAndCompletesAfterIt) {
  auto& go = engine::SceneObject::Create("target");
  struct Case {
    std::shared_ptr<host::CTweenAction> action;
    std::string kind;
  };
  const engine::Vector3 to{1, 2, 3};
  // All three actions are allocated before the first one is stepped, so the count checked at the
  // end of the first round also shows that allocating starts no tween.
  for (const Case& c : {Case{host::CMoveAction::Allocate(&go, to, 0.5f, 7), "move"},
                        Case{host::CRotateAction::Allocate(&go, to, 0.5f, 7), "rotate"},
                        Case{host::CScaleAction::Allocate(&go, to, 0.5f, 7), "scale"}}) {
    EXPECT_FALSE(c.action->OnExecute(0.02f)) << c.kind;
    const auto id = c.action->tween();
    // 0 stands for no tween, so an action that has started must hold another number.
    ASSERT_NE(id, 0u);
    const FakeTweener::Tween& tween = tweener_->tweens.at(id);
    EXPECT_EQ(tween.kind, c.kind);
    EXPECT_EQ(tween.target, &go.transform());
    EXPECT_EQ(tween.to, to);
    EXPECT_EQ(tween.duration, 0.5f);
    EXPECT_EQ(tween.ease, 7);
    EXPECT_FALSE(c.action->OnExecute(0.02f)) << "still running";
    tweener_->Finish(id);
    EXPECT_TRUE(c.action->OnExecute(0.02f));
    // The double numbers its tweens from 1, so the newest id equals the number of tweens made: 1,
    // 2 and 3 in the three rounds. Completing must not add one.
    EXPECT_EQ(tweener_->tweens.size(), id) << "no second tween";
  }
}

TEST_F(TweenActionTest, ResetKillsTheTweenWithoutCompletingAndTheNextStepStartsAnew) {
  auto& go = engine::SceneObject::Create("target");
  auto move = host::CMoveAction::Allocate(&go, {5, 0, 0}, 1.0f, 0);
  move->OnExecute(0.02f);
  const auto first = move->tween();
  // Reset leaves the target and the end value in place, so the action can be stepped again without
  // being allocated anew, as a repeated action needs.
  move->Reset();
  EXPECT_TRUE(tweener_->tweens.at(first).killed);
  EXPECT_FALSE(move->isStarted());
  EXPECT_FALSE(move->OnExecute(0.02f));
  // A new id shows that the killed tween was not taken up again.
  EXPECT_NE(move->tween(), first);
  tweener_->Finish(move->tween());
  EXPECT_TRUE(move->OnExecute(0.02f));

  // Handing back a running action kills its tween; a completion that arrives later for a
  // tween that was killed elsewhere finds nothing to touch.
  auto running = host::CScaleAction::Allocate(&go, {2, 2, 2}, 1.0f, 0);
  running->OnExecute(0.02f);
  const auto id = running->tween();
  running->Dispose();
  EXPECT_TRUE(tweener_->tweens.at(id).killed);
  EXPECT_EQ(Cached<host::CScaleAction>(), 1);
}

TEST_F(TweenActionTest, AlphaFadesImageAndTextAndFollowsTheText) {
  auto& both = engine::SceneObject::Create("both");
  both.AddComponent<engine::Image>();
  both.AddComponent<engine::Text>();
  auto alpha = host::CAlphaAction::Allocate(&both, 0.25f, 0.3f, 4);
  EXPECT_FALSE(alpha->OnExecute(0.02f));
  ASSERT_EQ(tweener_->tweens.size(), 2u);
  const FakeTweener::Tween& imageFade = tweener_->tweens.at(1);
  const FakeTweener::Tween& textFade = tweener_->tweens.at(2);
  // Compared as Graphic pointers, because the base part of a component need not lie at the address
  // of the whole object.
  EXPECT_EQ(imageFade.target, static_cast<engine::Graphic*>(both.GetComponent<engine::Image>()));
  EXPECT_EQ(textFade.target, static_cast<engine::Graphic*>(both.GetComponent<engine::Text>()));
  EXPECT_EQ(imageFade.alpha, 0.25f);
  EXPECT_EQ(imageFade.ease, -1) << "the image's fade keeps the default easing";
  EXPECT_EQ(textFade.ease, 4);
  // The text's fade is started second and its id takes the place of the image's, so completion
  // hangs on tween 2 alone.
  EXPECT_EQ(alpha->tween(), 2u);
  tweener_->Finish(1);
  EXPECT_FALSE(alpha->OnExecute(0.02f)) << "the image's fade is not followed";
  tweener_->Finish(2);
  EXPECT_TRUE(alpha->OnExecute(0.02f));

  // Neither component: nothing starts and the action never completes.
  auto& bare = engine::SceneObject::Create("bare");
  auto none = host::CAlphaAction::Allocate(&bare, 0, 0.1f, 0);
  // Five steps of 0.1 s are well past the duration of 0.1 s, so elapsed time alone does not
  // complete the action.
  for (int i = 0; i < 5; ++i) {
    EXPECT_FALSE(none->OnExecute(0.1f));
  }
  EXPECT_EQ(tweener_->tweens.size(), 2u);
}

TEST_F(TweenActionTest, WithoutATweenEngineTheStepFails) {
  runner_->setTweener(nullptr);
  auto& go = engine::SceneObject::Create("target");
  auto move = host::CMoveAction::Allocate(&go, {1, 0, 0}, 1.0f, 0);
  // Allocation works without a tween engine; the lack is noticed on the first step. OnExecute is
  // called directly here, so the exception reaches the test instead of becoming a log line.
  EXPECT_THROW(move->OnExecute(0.02f), std::logic_error);
}

}  // namespace
