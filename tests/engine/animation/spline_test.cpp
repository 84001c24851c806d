// Splines through points, and the controller that moves an object along one.
#include "engine/animation/spline.h"

#include <gtest/gtest.h>

#include "engine/animation/spline_controller.h"
#include "engine/animation/spline_manager.h"
#include "engine/base/scene_object.h"
#include "engine/loop/runtime.h"
#include "tests/support/context_fixture.h"

namespace {

using engine::Spline;
using engine::SplineController;
using engine::SplineLoopMode;
using engine::Vector3;

// Each axis is compared on its own with an absolute tolerance, so a failure names the component
// that is off.
void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// GetPoint takes a fraction of the spline from 0 to 1, while GetPointAtDistance takes world units
// from the start. On this line of length 4, fraction 0.5 is x = 2 and distance 3 is x = 3.
TEST(SplineTest, PassesThroughItsPointsAndMeasuresItsLength) {
  const Spline line({{0, 0, 0}, {2, 0, 0}, {4, 0, 0}});
  EXPECT_NEAR(line.length(), 4, 1e-4f);
  ExpectNear(line.GetPoint(0), {0, 0, 0});
  ExpectNear(line.GetPoint(0.5f), {2, 0, 0});
  ExpectNear(line.GetPointAtDistance(3), {3, 0, 0});
  ExpectNear(line.GetPoint(2), {4, 0, 0});  // clamped
  ExpectNear(line.GetDirection(0.3f), {1, 0, 0});

  const Spline bend({{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}});
  // The three chords are each sqrt(2) long, about 4.243 together. The small slack leaves room for
  // rounding in the measured length.
  EXPECT_GT(bend.length(), 3 * std::sqrt(2.0f) - 1e-3f) << "a curve is no shorter than its chords";
  ExpectNear(bend.GetPoint(1), {3, 1, 0});

  Spline ring({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}});
  ring.setClosed(true);
  // Left open, this spline would end at its last point, {1, 1, 0}. Closing it adds the stretch
  // from there back to the first point.
  ExpectNear(ring.GetPoint(1), {0, 0, 0});  // a closed spline comes back to its start

  const Spline none;
  EXPECT_EQ(none.length(), 0);
  // With no points there is nothing to interpolate, and both queries answer with the zero vector
  // instead of failing.
  ExpectNear(none.GetPoint(0.5f), {});
  ExpectNear(none.GetDirection(0.5f), {});
  // Dropping the NaN point leaves a single one, which is then the answer at whatever fraction is
  // asked for.
  const Spline one({{1, 2, 3}, {std::nanf(""), 0, 0}});
  EXPECT_EQ(one.points().size(), 1u) << "a point that is not finite is left out";
  ExpectNear(one.GetPoint(0.7f), {1, 2, 3});
}

class SplineControllerTest : public morna_test::EngineTest {
 protected:
  // The path is 4 units long and the speed is 4, so a 0.25 s frame moves one unit and a full pass
  // takes four frames. Nothing here calls a play method: the controller starts by itself.
  SplineController& Make(SplineLoopMode mode) {
    auto& c = engine::SceneObject::Create("rider").AddComponent<SplineController>();
    c.setSpline(std::make_shared<Spline>(std::vector<Vector3>{{0, 0, 0}, {4, 0, 0}}));
    c.setLoopMode(mode);
    c.setSpeed(4);
    return c;
  }
};

TEST_F(SplineControllerTest, MovesAtItsSpeedOnceLoopingOrBackAndForth) {
  const struct {
    SplineLoopMode mode;
    // The starting frame already moves the object, so the distance covered equals the frame count.
    // Six frames cover 6 units: Once stops at 4, Loop wraps to 6 - 4 = 2, and PingPong turns back
    // to 4 - 2 = 2. After nine, PingPong has done a round trip of 8 and stands at 1.
    int frames;  // of 0.25 s, the first starting it
    float x;
    bool playing;
  } cases[] = {
      {SplineLoopMode::Once, 3, 3, true},     {SplineLoopMode::Once, 6, 4, false},
      {SplineLoopMode::Loop, 6, 2, true},     {SplineLoopMode::PingPong, 6, 2, true},
      {SplineLoopMode::PingPong, 9, 1, true},
  };
  for (const auto& c : cases) {
    SplineController& controller = Make(c.mode);
    int completed = 0;
    controller.setOnComplete([&] { ++completed; });
    for (int i = 0; i < c.frames; ++i) {
      engine::Runtime::Step(0.25);
    }
    EXPECT_NEAR(controller.transform().position().x, c.x, 1e-3f)
        << static_cast<int>(c.mode) << " after " << c.frames;
    EXPECT_EQ(controller.isPlaying(), c.playing);
    // Completion is reported once, when a Once run stops at the end. Wrapping or turning round
    // does not count as completing.
    EXPECT_EQ(completed, c.playing ? 0 : 1);
    // The callback refers to the local counter, so the object has to be gone before this iteration
    // ends. The step of zero time lets the destruction happen without advancing the clock.
    controller.sceneObject().ScheduleDestroy();
    engine::Runtime::Step(0);
  }
}

TEST_F(SplineControllerTest, ANamedSplineComesFromTheManagerWhichPausesEveryController) {
  engine::SplineManager::Register(
      "road", std::make_shared<Spline>(std::vector<Vector3>{{0, 0, 0}, {0, 0, 10}}));
  auto& c = engine::SceneObject::Create("car").AddComponent<SplineController>();
  c.setSplineName("road");
  c.setOrientToPath(true);
  c.setSpeed(4);
  auto& lost = engine::SceneObject::Create("lost").AddComponent<SplineController>();
  lost.setSplineName("nowhere");
  engine::Runtime::Step(0.25);
  EXPECT_EQ(c.spline(), engine::SplineManager::Find("road"));
  EXPECT_NEAR(c.transform().position().z, 1, 1e-3f);
  ExpectNear(c.transform().forward(), {0, 0, 1});
  // A name that is not registered costs one log line, and the controller still counts among the
  // manager's controllers below.
  EXPECT_EQ(m_Log.Count("no spline named 'nowhere'"), 1u);
  EXPECT_EQ(engine::SplineManager::controllers().size(), 2u);

  engine::SplineManager::PauseAll();
  engine::Runtime::Step(0.25);
  EXPECT_NEAR(c.transform().position().z, 1, 1e-3f);
  engine::SplineManager::PlayAll();
  // The object goes on from z = 1 to 2, so the frame spent paused is not made up for.
  engine::Runtime::Step(0.25);
  EXPECT_NEAR(c.transform().position().z, 2, 1e-3f);
  lost.setEnabled(false);
  EXPECT_EQ(engine::SplineManager::controllers().size(), 1u);
  EXPECT_TRUE(engine::SplineManager::Remove("road"));
  EXPECT_EQ(engine::SplineManager::Find("road"), nullptr);
}

}  // namespace
