// The visual effect components on the engine's frames: the flash pulse, the render queue, the
// endless moves, turns and pulses, and the effects as scene-file components.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/scene_object.h"
#include "engine/loop/runtime.h"
#include "engine/render/render_registration.h"
#include "engine/render/renderer.h"
#include "engine/serial/scene_file.h"
#include "engine/tween/tween_engine.h"
#include "host/scene/effect_registration.h"
#include "host/scene/flash_model.h"
#include "host/scene/move_animation.h"
#include "host/scene/reset_render_queue.h"
#include "host/scene/rotate_animation.h"
#include "host/scene/scale_animation.h"
#include "tests/support/context_fixture.h"

namespace {

using engine::SceneObject;
using engine::Vector3;
using host::CFlashModel;

// SetUp registers the render and effect components before each body runs, because the last test
// creates them by type name from scene text.
class EffectsTest : public morna_test::EngineTest {
 protected:
  void SetUp() override {
    engine::RegisterRenderComponents();
    host::RegisterSceneEffectComponents();
  }
  // An object with a mesh renderer whose shared material has the given name.
  static SceneObject& Model(const std::string& materialName) {
    SceneObject& go = SceneObject::Create("model");
    auto& r = go.AddComponent<engine::MeshRenderer>();
    r.setSharedMaterial(std::make_shared<engine::Material>(materialName));
    return go;
  }
  // Reads through material(), the renderer's own instance, because that is where the effects
  // write; sharedMaterial() would keep showing the untouched values.
  static float Ratio(SceneObject& go) {
    return go.GetComponent<engine::Renderer>()->material()->GetFloat("_ColorRatio");
  }
  // The default step of 0.125 s has an exact binary form, so times add up without rounding: 4
  // frames are exactly 0.5 s.
  static void Frames(int n, double dt = 0.125) {
    for (int i = 0; i < n; ++i) {
      engine::Runtime::Step(dt);
    }
  }
};

TEST_F(EffectsTest, TheFlashIsATriangleWaveAndRunsInvertedOnDayAndNightMaterials) {
  // Peak 1, speed 2: up in 0.5 s, down in the next 0.5 s, again; frames of 1/8 s.
  const float up[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.75f, 0.5f, 0.25f, 0.0f, 0.25f, 0.5f};
  for (const char* name : {"rock", "tree_dayAndNight"}) {
    SceneObject& go = Model(name);
    CFlashModel& flash = CFlashModel::AddFlashEffect(go);
    const bool dayNight = std::string(name) != "rock";
    EXPECT_EQ(flash.isDayNight(), dayNight) << name;
    flash.PlayFlashEffect(engine::Color(1, 0, 0, 1), 1, 2);
    // No frame has run yet, so the pulse amount is 0. A plain material shows that as 0 and an
    // inverted one as 1.
    EXPECT_FLOAT_EQ(Ratio(go), dayNight ? 1 : 0);
    EXPECT_FLOAT_EQ(go.GetComponent<engine::Renderer>()->material()->GetColor("_Color").g, 0);
    for (float amount : up) {
      Frames(1);
      // The amount is time times speed, folded back at the peak. Frame 3 gives 0.375 * 2 = 0.75;
      // frame 5 gives 1.25, which folds to 2 - 1.25 = 0.75. The inverted material reads 0.25 for
      // both.
      EXPECT_NEAR(Ratio(go), dayNight ? 1 - amount : amount, 1e-5f) << name;
    }
    EXPECT_EQ(go.GetComponent<engine::Renderer>()->sharedMaterial()->name(), name);
    go.ScheduleDestroy();
    Frames(1);
  }
}

TEST_F(EffectsTest, SetColorStopAndTheDayAndNightNameRule) {
  // The rows fix the rule from both sides: the word at the very start of a name does not count, a
  // single character before it is enough, and letter case matters.
  const struct {
    const char* name;
    bool dayNight;
  } names[] = {{"dayAndNight", false},
               {"dayAndNight_tree", false},
               {"tree_dayAndNight", true},
               {"xdayAndNight", true},
               {"daynight", false}};
  for (const auto& n : names) {
    SceneObject& go = Model(n.name);
    EXPECT_EQ(CFlashModel::AddFlashEffect(go).isDayNight(), n.dayNight) << n.name;
    go.ScheduleDestroy();
  }

  SceneObject& go = Model("tree_dayAndNight");
  CFlashModel& flash = CFlashModel::AddFlashEffect(go);
  flash.PlayFlashEffect(engine::Color(0, 1, 0, 1), 1, 2);
  // After 0.25 s at speed 2 the pulse stands at 0.5, so the 0.3 read next can only come from
  // SetColorEffect. An inverted write would read 0.7.
  Frames(2);
  flash.SetColorEffect(engine::Color(0, 0, 1, 1), 0.3f);
  EXPECT_FLOAT_EQ(Ratio(go), 0.3f) << "no inversion";
  EXPECT_TRUE(flash.m_IsFlash) << "the pulse is not touched";
  flash.StopFlashEffect();
  EXPECT_FALSE(flash.m_IsFlash);
  // The rest value of an inverted material is 1, the counterpart of amount 0 on a plain one.
  // Stopping also puts the colour back to white.
  EXPECT_FLOAT_EQ(Ratio(go), 1);
  EXPECT_EQ(go.GetComponent<engine::Renderer>()->material()->GetColor("_Color"),
            engine::Color(1, 1, 1, 1));
  // A pulse still running would have moved the ratio by 0.25 in each of these frames.
  Frames(3);
  EXPECT_FLOAT_EQ(Ratio(go), 1) << "stopped";

  // Without a renderer every operation does nothing.
  SceneObject& bare = SceneObject::Create("bare");
  CFlashModel& none = CFlashModel::AddFlashEffect(bare);
  EXPECT_EQ(none.selfRenderer(), nullptr);
  none.PlayFlashEffect(engine::Color(), 1, 1);
  none.SetColorEffect(engine::Color(), 1);
  none.StopFlashEffect();
  EXPECT_FALSE(none.m_IsFlash);
  Frames(1);
}

TEST_F(EffectsTest, ResetRenderQueueSetsTheOwnMaterialsQueueBeforeTheFirstFrame) {
  SceneObject& go = Model("glass");
  auto shared = go.GetComponent<engine::Renderer>()->sharedMaterial();
  // The queue is assigned after AddComponent has returned and still takes effect, so the component
  // must read the field later than the moment it is added, at the latest in the first frame.
  go.AddComponent<host::CResetRenderQueue>().renderQueue = 3100;
  // This object has no renderer; the same frame has to pass over it without failing.
  SceneObject::Create("empty").AddComponent<host::CResetRenderQueue>().renderQueue = 5;
  Frames(1);
  EXPECT_EQ(go.GetComponent<engine::Renderer>()->material()->renderQueue(), 3100);
  // Only the renderer's own material may change, since other renderers can use the shared one.
  EXPECT_EQ(shared->renderQueue(), engine::Material::kDefaultRenderQueue);
}

TEST_F(EffectsTest, MoveAndScaleRunForEverAndEachEnableAddsASequence) {
  SceneObject& go = SceneObject::Create("lift");
  // The start position must be set before the component is added: adding enables it at once, and
  // that is when originalPosition is taken.
  go.transform().setLocalPosition({1, 0, 0});
  auto& move = go.AddComponent<host::CMoveAnimation>();  // enabled at once: target (0, 0, 0)
  EXPECT_EQ(move.originalPosition(), Vector3(1, 0, 0));
  auto& scale = go.AddComponent<host::CScaleAnimation>();
  EXPECT_EQ(engine::TweenEngine::Current().activeCount(), 2);
  Frames(4);  // 0.5 s of 1 s each way
  EXPECT_NEAR(go.transform().localPosition().x, 0.5f, 1e-4f);
  // The scale runs from 1 to 0.95 in one second, so halfway it is 1 - 0.05 / 2 = 0.975.
  EXPECT_NEAR(go.transform().localScale().x, 0.975f, 1e-4f);
  Frames(4);
  EXPECT_NEAR(go.transform().localPosition().x, 0.0f, 1e-4f);
  EXPECT_NEAR(go.transform().localScale().y, 0.95f, 1e-4f);
  Frames(8);
  EXPECT_NEAR(go.transform().localPosition().x, 1.0f, 1e-4f) << "and back";
  EXPECT_NEAR(go.transform().localScale().z, 1.0f, 1e-4f);
  // These frames bring the total to 2.5 s. One cycle out and back takes 2 s, so the move is 0.5 s
  // into its second cycle and halfway out again.
  Frames(4);
  EXPECT_NEAR(go.transform().localPosition().x, 0.5f, 1e-4f) << "from the start again";

  // Disabling leaves the running scale sequence alone and enabling starts another, so the count
  // goes from 2 to 3.
  scale.setEnabled(false);
  scale.setEnabled(true);
  EXPECT_EQ(engine::TweenEngine::Current().activeCount(), 3) << "nothing stops a sequence";
  go.ScheduleDestroy();
  Frames(2);
  EXPECT_EQ(engine::TweenEngine::Current().activeCount(), 0) << "a destroyed target ends them";
}

TEST_F(EffectsTest, RotateAnimationTurnsAboutZAndResetsTheTilt) {
  // The expected z is the start z plus speed times 0.5 s, as in 10 + 40 * 0.5 = 30. The start x
  // and y are dropped to 0.
  const struct {
    Vector3 start;
    float speed;
    float z;
  } cases[] = {
      {{30, 0, 0}, 90, 45},
      {{0, 45, 10}, 40, 30},
      {{-20, 10, 0}, -80, -40},
  };
  for (const auto& c : cases) {
    SceneObject& go = SceneObject::Create("fan");
    go.transform().setLocalEulerAngles(c.start);
    go.AddComponent<host::CRotateAnimation>().rotateSpeed = c.speed;
    Frames(4);
    const Vector3 e = go.transform().localEulerAngles();
    // The remainder folds an angle into -180 to 180, so equal directions compare equal: 320 read
    // for an expected -40 gives remainder(360, 360) = 0.
    EXPECT_NEAR(std::remainder(e.x, 360.0f), 0, 1e-3f);
    EXPECT_NEAR(std::remainder(e.y, 360.0f), 0, 1e-3f);
    EXPECT_NEAR(std::remainder(e.z - c.z, 360.0f), 0, 1e-2f) << c.speed;
    go.ScheduleDestroy();
    // A step of zero seconds gives the scheduled destruction a frame to happen in without
    // advancing time.
    Frames(1, 0);
  }
}

TEST_F(EffectsTest, TheEffectsAreSceneFileComponentsWithTheirTemplateValues) {
  const auto loaded = engine::LoadSceneText(R"({"objects": [
    {"name": "Gem", "transform": {"position": [0, 2, 0]}, "components": [
      {"type": "MeshRenderer"},
      {"type": "CResetRenderQueue", "renderQueue": 2450},
      {"type": "CMoveAnimation", "moveTime": 0.5, "targetPostion": [0, 3, 0]},
      {"type": "CRotateAnimation", "rotateSpeed": 12},
      {"type": "CScaleAnimation", "scaleSpeed": 2, "targetScale": 0.5},
      {"type": "CFlashModel"},
      {"type": "CMapItemEffect", "centerOffsetX": 0.25},
      {"type": "AddAnimationEvent"}
    ]}]})",
                                            "gem.json");
  ASSERT_TRUE(loaded);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(loaded.errors.empty()) << loaded.errors.front();
  SceneObject& gem = *loaded.root();
  EXPECT_EQ(gem.GetComponent<host::CResetRenderQueue>()->renderQueue, 2450);
  EXPECT_FLOAT_EQ(gem.GetComponent<host::CMoveAnimation>()->moveTime, 0.5f);
  EXPECT_EQ(gem.GetComponent<host::CMoveAnimation>()->targetPostion, Vector3(0, 3, 0));
  // This equals the position in the text, so the transform is applied before the move component is
  // enabled.
  EXPECT_EQ(gem.GetComponent<host::CMoveAnimation>()->originalPosition(), Vector3(0, 2, 0));
  EXPECT_FLOAT_EQ(gem.GetComponent<host::CRotateAnimation>()->rotateSpeed, 12);
  EXPECT_FLOAT_EQ(gem.GetComponent<host::CScaleAnimation>()->targetScale, 0.5f);
  Frames(2);  // 0.25 s: halfway up
  // From 2 to 3 in 0.5 s is 2.5 after 0.25 s. With the default move time of 1 s it would be only a
  // quarter of the way, so the loaded values must be in place before the sequence starts.
  EXPECT_NEAR(gem.transform().localPosition().y, 2.5f, 1e-4f);
}

}  // namespace
