// The particle system: emission by rate and bursts, the maximum count, determinism by seed,
// motion, the lifetime curves, simulation space, the frame's pass and the sheet frames.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/base/base.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_registration.h"
#include "engine/serial/scene_file.h"
#include "tests/support/context_fixture.h"

namespace engine {
namespace {

// Fixture that gives each test an emptied component registry with just the base and render
// components in it, and a quiet, predictable system to start from. With the shape off and ranges
// of a single value, positions and ages can be worked out by hand.
class ParticleTest : public morna_test::EngineTest {
 protected:
  void SetUp() override {
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    RegisterRenderComponents();
  }
  // A system that starts at the origin moving up at `speed`, living `lifetime` seconds, with
  // no emission unless a test asks for it. It plays on awake.
  static ParticleSystem& MakeSystem(const char* name = "Effect", float lifetime = 2.0f,
                                    float speed = 1.0f) {
    ParticleSystem& ps = SceneObject::Create(name).AddComponent<ParticleSystem>();
    ps.shape().enabled = false;
    ps.emission().rateOverTime = 0.0f;
    ps.main().startLifetime = ParticleRange::Constant(lifetime);
    ps.main().startSpeed = ParticleRange::Constant(speed);
    // A fixed seed keeps runs repeatable; tests that compare seeds set their own afterwards.
    ps.setRandomSeed(7);
    return ps;
  }
};

// Three systems with the same settings run for the same 1.5 seconds: two share a seed but not
// their step sizes, the third has another seed. The ranges are wide so that each particle depends
// on random draws.
TEST_F(ParticleTest, TheSameSeedGivesTheSameParticlesWhateverTheStepSize) {
  auto configure = [](ParticleSystem& ps, std::uint32_t seed) {
    ps.shape().enabled = true;
    ps.shape().shapeType = ParticleShapeType::Sphere;
    ps.emission().rateOverTime = 40.0f;
    ps.main().startLifetime = {2.0f, 3.0f};
    ps.main().startSpeed = {0.5f, 2.0f};
    ps.main().startSize = {0.1f, 0.4f};
    ps.main().startRotation = {-90.0f, 90.0f};
    ps.main().startColor = {Color::Red(), Color::Blue()};
    ps.main().gravityModifier = 0.5f;
    ps.setRandomSeed(seed);
  };
  ParticleSystem& a = MakeSystem("A");
  ParticleSystem& b = MakeSystem("B");
  ParticleSystem& c = MakeSystem("C");
  configure(a, 42);
  configure(b, 42);
  configure(c, 43);
  // With one argument Simulate starts the system over and then advances it; with false as the
  // third argument it goes on from where the system stands. The tests here rely on that difference
  // throughout.
  a.Simulate(1.5f);
  // The same time in 90 uneven steps: emission and motion are exact, so nothing drifts.
  b.Simulate(0.0f);
  // The steps alternate between 0.01 and about 0.0233 seconds. Each pair adds up to 1/30, so 45
  // pairs give the same 1.5 seconds.
  for (int i = 0; i < 90; ++i) {
    b.Simulate(i % 2 == 0 ? 0.01f : 1.0f / 30.0f - 0.01f, true, false);
  }
  c.Simulate(1.5f);

  // 40 a second for 1.5 seconds makes 60, and the shortest lifetime of 2 seconds means none has
  // died yet.
  ASSERT_EQ(a.particleCount(), 60);
  ASSERT_EQ(b.particleCount(), a.particleCount());
  for (int i = 0; i < a.particleCount(); ++i) {
    const Particle& pa = a.particles()[i];
    const Particle& pb = b.particles()[i];
    SCOPED_TRACE(i);
    // Values drawn at birth have to match exactly. Age and position are summed over different
    // steps, so they are allowed a small rounding error.
    EXPECT_EQ(pa.randomSeed, pb.randomSeed);
    EXPECT_EQ(pa.startLifetime, pb.startLifetime);
    EXPECT_EQ(pa.color, pb.color);
    EXPECT_NEAR(pa.remainingLifetime, pb.remainingLifetime, 1e-4f);
    EXPECT_NEAR(pa.position.x, pb.position.x, 1e-3f);
    EXPECT_NEAR(pa.position.y, pb.position.y, 1e-3f);
    EXPECT_NEAR(pa.position.z, pb.position.z, 1e-3f);
  }
  EXPECT_NE(a.particles()[0].startLifetime, c.particles()[0].startLifetime);

  // Starting over with the same seed repeats the first run exactly.
  const std::vector<Particle> first(a.particles().begin(), a.particles().end());
  a.Simulate(1.5f);
  ASSERT_EQ(a.particleCount(), static_cast<int>(first.size()));
  EXPECT_EQ(a.particles()[5].position, first[5].position);
  EXPECT_EQ(a.particles()[5].rotation, first[5].rotation);
}

// Emission falls at exact times inside the step, even when one step covers the whole second.
// Nothing leaves at time 0, so the count is 10 and not 11.
TEST_F(ParticleTest, RateEmitsEvenlyAndAgesEachParticleFromItsOwnStart) {
  ParticleSystem& ps = MakeSystem("Rate", 10.0f, 2.0f);
  ps.emission().rateOverTime = 10.0f;
  ps.Simulate(1.0f);
  ASSERT_EQ(ps.particleCount(), 10);
  // The k-th particle left at k / 10 seconds and has flown at 2 units a second since.
  for (int k = 1; k <= 10; ++k) {
    const Particle& p = ps.particles()[k - 1];
    const float age = 1.0f - k / 10.0f;
    EXPECT_NEAR(p.remainingLifetime, 10.0f - age, 1e-4f) << k;
    EXPECT_NEAR(p.position.y, 2.0f * age, 1e-4f) << k;
  }
}

TEST_F(ParticleTest, TheMaximumCountHoldsForRatesBurstsEmitAndLoweringIt) {
  ParticleSystem& ps = MakeSystem("Full", 10.0f);
  ps.setMaxParticles(50);
  // Rate and burst together ask for about 1500 particles in the first second, and a lifetime of 10
  // seconds means that none dies to make room.
  ps.emission().rateOverTime = 1000.0f;
  ps.emission().bursts = {{0.0f, 500, 1, 0.01f}};
  ps.Simulate(1.0f);
  EXPECT_EQ(ps.particleCount(), 50);
  ps.Emit(10);
  EXPECT_EQ(ps.particleCount(), 50);
  // Lowering the maximum drops the surplus at once, without waiting for the next step.
  ps.setMaxParticles(20);
  EXPECT_EQ(ps.particleCount(), 20);
  ps.Simulate(0.5f, true, false);
  EXPECT_EQ(ps.particleCount(), 20);
  // Reaching the maximum is normal running and must not fill the log.
  EXPECT_EQ(m_Log->Count(LogLevel::Warning), 0u);

  // The buffer is smaller than the 20 live particles: only as many as fit are copied, and the
  // return value says how many.
  std::vector<Particle> buffer(5);
  EXPECT_EQ(ps.GetParticles(buffer), 5);
  EXPECT_EQ(buffer[0].position, ps.particles()[0].position);
}

TEST_F(ParticleTest, BurstsFireAtTheirTimesRepeatAndComeBackEachLoop) {
  ParticleSystem& ps = MakeSystem("Burst", 10.0f);
  ps.main().duration = 1.0f;
  // The burst fires at 0.5 seconds with 30 particles, twice, 0.2 seconds apart.
  ps.emission().bursts = {{0.5f, 30, 2, 0.2f}};
  struct Step {
    float dt;
    int count;
  };
  // Fires at 0.5 and 0.7 of every one-second cycle.
  const Step steps[] = {{0.45f, 0}, {0.1f, 30}, {0.1f, 30}, {0.1f, 60},
                        {0.5f, 60}, {0.3f, 90}, {0.2f, 120}};
  ps.Simulate(0.0f);
  for (const Step& s : steps) {
    ps.Simulate(s.dt, true, false);
    EXPECT_EQ(ps.particleCount(), s.count) << "at " << ps.time();
  }
  // A burst that came due inside one long step: its particles are as old as it is late.
  ps.Simulate(0.8f);
  ASSERT_EQ(ps.particleCount(), 60);
  EXPECT_NEAR(ps.particles()[0].remainingLifetime, 10.0f - 0.3f, 1e-4f);
  EXPECT_NEAR(ps.particles()[59].remainingLifetime, 10.0f - 0.1f, 1e-4f);

  // Without looping the system stops emitting at the end of its duration and is stopped once
  // its particles have died.
  ps.main().loop = false;
  ps.main().startLifetime = ParticleRange::Constant(0.5f);
  // The last burst leaves at 0.7 and lives 0.5 seconds, so at 1.2 its particles have just run out,
  // 0.2 seconds after the duration ended.
  ps.Simulate(1.2f);
  EXPECT_FALSE(ps.isEmitting());
  EXPECT_EQ(ps.particleCount(), 0);
  // Simulate leaves the system paused even when the emission is over; Play is what sets it going
  // again.
  EXPECT_TRUE(ps.isPaused());
  ps.Play();
  EXPECT_TRUE(ps.isPlaying());
}

// The curves scale the start values and do not replace them: size is 2 times the curve, and the
// alpha of 0.5 stays because both colour keys are opaque.
TEST_F(ParticleTest, SizeAndColourFollowTheirLifetimeCurves) {
  ParticleSystem& ps = MakeSystem("Curves", 4.0f);
  ps.main().startSize = ParticleRange::Constant(2.0f);
  ps.main().startColor = ColorRange::Constant(Color(1.0f, 1.0f, 1.0f, 0.5f));
  ps.sizeOverLifetime().enabled = true;
  ps.sizeOverLifetime().size.keys = {{0.0f, 0.0f}, {0.25f, 1.0f}, {1.0f, 0.5f}};
  ps.colorOverLifetime().enabled = true;
  ps.colorOverLifetime().color.keys = {{0.0f, Color::White()}, {1.0f, Color::Red()}};
  ps.Simulate(0.0f);
  // The rate is 0, so this is the one particle, and its age equals the time simulated since.
  ps.Emit(1);
  struct Case {
    float age;  // normalised
    float size;
    float green;
  };
  // At age 0.875 the size curve is 0.625 / 0.75 = 5/6 of the way from 1 to 0.5, which is 7/12;
  // times 2 that gives 7/6. Green falls from white to red as 1 minus the age.
  const Case cases[] = {{0.0f, 0.0f, 1.0f},
                        {0.125f, 1.0f, 0.875f},
                        {0.25f, 2.0f, 0.75f},
                        {0.625f, 1.5f, 0.375f},
                        {0.875f, 7.0f / 6.0f, 0.125f}};
  float at = 0.0f;
  for (const Case& c : cases) {
    // The table holds fractions of a life, so the difference is multiplied by the 4 second
    // lifetime: from 0.125 to 0.25 is a step of 0.5 seconds.
    ps.Simulate((c.age - at) * 4.0f, true, false);
    at = c.age;
    SCOPED_TRACE(c.age);
    ASSERT_EQ(ps.particleCount(), 1);
    const Particle& p = ps.particles()[0];
    EXPECT_NEAR(p.size, c.size, 1e-4f);
    EXPECT_NEAR(p.color.g, c.green, 1e-4f);
    EXPECT_NEAR(p.color.r, 1.0f, 1e-4f);
    EXPECT_NEAR(p.color.a, 0.5f, 1e-4f);
  }
  // Keys given out of order are put in order when read from a scene or template.
  ParticleCurve curve;
  auto key = [](double time, double value) {
    FieldRecord k;
    k.Set("time", time);
    k.Set("value", value);
    return FieldValue(k);
  };
  FieldRecord keys;
  keys.Set("keys", FieldList{key(1.0, 3.0), key(0.0, 1.0)});
  // WriteFields returns the problems it met, so empty means that both keys were read. Once sorted,
  // the curve runs from 1 to 3, and halfway is 2.
  EXPECT_TRUE(WriteFields(curve, keys).empty());
  EXPECT_NEAR(curve.Evaluate(0.5f), 2.0f, 1e-5f);
}

TEST_F(ParticleTest, GravityPullsAlongTheWorldDownInEitherSpace) {
  // A start speed of 0 leaves gravity as the only cause of motion.
  ParticleSystem& world = MakeSystem("World", 5.0f, 0.0f);
  ParticleSystem& local = MakeSystem("Local", 5.0f, 0.0f);
  world.main().simulationSpace = ParticleSimulationSpace::World;
  for (ParticleSystem* ps : {&world, &local}) {
    ps->main().gravityModifier = 1.0f;
    // The system is placed and turned before the particle is emitted, so a world space particle
    // starts at (10, 0, 0).
    ps->transform().setPosition({10, 0, 0});
    ps->transform().setRotation(Quaternion::Euler(0, 0, 90));
    ps->Simulate(0.0f);
    ps->Emit(1);
    ps->Simulate(2.0f, true, false);
  }
  // Half of g times the time squared: 0.5 * 9.81 * 2 * 2 = 19.62 units after 2 seconds.
  const float fall = 0.5f * 9.81f * 4.0f;
  EXPECT_NEAR(world.particles()[0].position.x, 10.0f, 1e-3f);
  EXPECT_NEAR(world.particles()[0].position.y, -fall, 1e-3f);
  // In the system's space, turned 90 degrees: world down is local +x.
  EXPECT_NEAR(local.particles()[0].position.x, -fall, 1e-3f) << "local x";
  // Taken back to world space, the particle must have dropped by the same 19.62 units as the other
  // one.
  EXPECT_NEAR(local.transform().TransformPoint(local.particles()[0].position).y, -fall, 1e-3f);
}

TEST_F(ParticleTest, WorldSpaceParticlesStayBehindWhenTheSystemMoves) {
  ParticleSystem& world = MakeSystem("World", 5.0f, 1.0f);
  ParticleSystem& local = MakeSystem("Local", 5.0f, 1.0f);
  world.main().simulationSpace = ParticleSimulationSpace::World;
  for (ParticleSystem* ps : {&world, &local}) {
    ps->transform().setPosition({3, 4, 0});
    ps->Simulate(0.0f);
    ps->Emit(1);
    ps->Simulate(1.0f, true, false);
    // The move comes halfway through the particle's 2 seconds, so the two spaces give different
    // answers afterwards.
    ps->transform().setPosition({100, 0, 0});
    ps->Simulate(1.0f, true, false);
  }
  // The world particle keeps x = 3 and rises from 4 to 6. The local one is 2 above its system,
  // wherever that now stands, so its world x is 100.
  EXPECT_NEAR(world.particles()[0].position.x, 3.0f, 1e-4f);
  EXPECT_NEAR(world.particles()[0].position.y, 6.0f, 1e-4f);
  EXPECT_NEAR(local.particles()[0].position.y, 2.0f, 1e-4f);
  EXPECT_NEAR(local.transform().TransformPoint(local.particles()[0].position).x, 100.0f, 1e-4f);
}

TEST_F(ParticleTest, TheFramePassUsesGameTimeOrUnscaledTimeAndLeavesSimulatedSystems) {
  ParticleSystem& scaled = MakeSystem("Scaled", 10.0f);
  ParticleSystem& unscaled = MakeSystem("Unscaled", 10.0f);
  ParticleSystem& owned = MakeSystem("Owned", 10.0f);
  ParticleSystem& stopped = MakeSystem("Stopped", 10.0f);
  unscaled.main().useUnscaledTime = true;
  for (ParticleSystem* ps : {&scaled, &unscaled, &owned, &stopped}) {
    ps->emission().rateOverTime = 10.0f;
  }
  stopped.main().playOnAwake = false;
  stopped.Stop();
  owned.Simulate(0.0f);  // paused: its owner steps it

  Time::setTimeScale(0.5);
  // Ten frames of 0.1 at half speed are 0.5 seconds of game time and 1 second unscaled. At 10 a
  // second that gives 5 and 10 particles.
  for (int i = 0; i < 10; ++i) {
    Runtime::Step(0.1);
  }
  EXPECT_EQ(scaled.particleCount(), 5);
  EXPECT_EQ(unscaled.particleCount(), 10);
  EXPECT_EQ(owned.particleCount(), 0);
  EXPECT_EQ(stopped.particleCount(), 0);
  EXPECT_TRUE(stopped.isStopped());

  // A time scale of 0 freezes the system on game time, while the unscaled one gets its 0.1 seconds
  // and emits one more.
  Time::setTimeScale(0.0);
  Runtime::Step(0.1);
  EXPECT_EQ(scaled.particleCount(), 5);
  EXPECT_EQ(unscaled.particleCount(), 11);

  // Stop ends the emission; the particles out there play on until they die.
  Time::setTimeScale(1.0);
  scaled.Stop();
  // Had it still been emitting, these 0.5 seconds would have added 5 more particles.
  Runtime::Step(0.5);
  EXPECT_EQ(scaled.particleCount(), 5);
  // With true the system counts as stopped at once, though its particles still had most of their
  // 10 seconds to live.
  scaled.Stop(true);
  EXPECT_TRUE(scaled.isStopped());
}

TEST_F(ParticleTest, TextureSheetFramesFollowTheSheetLayout) {
  ParticleSystem& ps = MakeSystem("Sheet", 1.0f);
  auto& sheet = ps.textureSheetAnimation();
  sheet.numTilesX = 4;
  sheet.numTilesY = 2;
  struct Case {
    TextureSheetAnimationType type;
    int row;
    float cycles;
    float age;
    int frame;
  };
  // The sheet has 8 frames: age 0.5 gives 4 and 0.99 gives 7.92, cut to 7. With two cycles, age
  // 0.75 is 1.5 runs, so half of a run and frame 4 again. Row 1 starts at frame 4 and half of its
  // 4 frames leads to 6; row 9 ends up as row 1.
  const Case cases[] = {
      {TextureSheetAnimationType::WholeSheet, 0, 1.0f, 0.5f, 4},
      {TextureSheetAnimationType::WholeSheet, 0, 1.0f, 0.99f, 7},
      {TextureSheetAnimationType::WholeSheet, 0, 2.0f, 0.75f, 4},
      {TextureSheetAnimationType::SingleRow, 1, 1.0f, 0.5f, 6},
      {TextureSheetAnimationType::SingleRow, 9, 1.0f, 0.0f, 4},  // row kept on the sheet
  };
  // Built by hand, since the frame follows from the particle's start and remaining lifetime and
  // needs no simulation.
  Particle p;
  p.startLifetime = 1.0f;
  for (const Case& c : cases) {
    sheet.enabled = true;
    sheet.animation = c.type;
    sheet.rowIndex = c.row;
    sheet.cycleCount = c.cycles;
    p.remainingLifetime = 1.0f - c.age;
    EXPECT_EQ(ps.TextureSheetFrame(p), c.frame) << c.age << " " << c.row;
  }
  sheet.enabled = false;
  EXPECT_EQ(ps.TextureSheetFrame(p), 0);
}

TEST_F(ParticleTest, HostileSettingsAndStepsStayBoundedAndFinite) {
  // Zero duration, zero burst interval and huge rates and counts would each make a simple emission
  // loop run for ever or overflow. The test has to finish, with the count inside the maximum.
  ParticleSystem& ps = MakeSystem("Hostile", 1e30f);
  ps.main().duration = 0.0f;
  ps.emission().rateOverTime = 1e30f;
  ps.emission().bursts = {{0.0f, 1 << 30, 0, 0.0f}};
  ps.main().startLifetime = {1e-6f, 1e30f};
  ps.Simulate(1e9f);
  EXPECT_LE(ps.particleCount(), ps.maxParticles());
  // Steps that are NaN, negative or infinite must not leak into the lifetimes, where a NaN would
  // make every later comparison false and the particle would never die.
  for (float dt : {std::nanf(""), -1.0f, INFINITY}) {
    ps.Simulate(dt, true, false);
  }
  for (const Particle& p : ps.particles()) {
    ASSERT_TRUE(std::isfinite(p.remainingLifetime));
  }
  // A negative maximum becomes 0, which drops the live particles as well; one that is too large is
  // cut to the limit.
  ps.setMaxParticles(-5);
  EXPECT_EQ(ps.maxParticles(), 0);
  EXPECT_EQ(ps.particleCount(), 0);
  ps.setMaxParticles(1 << 30);
  EXPECT_EQ(ps.maxParticles(), ParticleMainModule::kMaxParticlesLimit);
  // The count covers the whole test, so an additional warning from any setting or step above would
  // fail here.
  EXPECT_EQ(m_Log->Count(LogLevel::Warning), 2u);
}

TEST_F(ParticleTest, ASceneSystemWithAMaximumOfZeroWarnsOnceAndEmitsNothing) {
  const LoadResult result = LoadSceneText(R"json({"objects": [{"name": "Sparks", "components": [
      {"type": "ParticleSystem", "randomSeed": 3,
       "main": {"maxParticles": 0, "startLifetime": {"min": 1, "max": 2}, "simulationSpace": "World"},
       "emission": {"rateOverTime": 50, "bursts": [{"time": 0, "count": 10}]},
       "textureSheetAnimation": {"enabled": true, "numTilesX": 4, "numTilesY": 2}},
      {"type": "ParticleSystemRenderer", "renderMode": "Stretch", "lengthScale": 3}]}]})json",
                                          "sparks.json");
  ASSERT_TRUE(result.ok);
  // The message after << is evaluated only when the check fails, and then the list has a first
  // entry to show.
  EXPECT_TRUE(result.errors.empty()) << result.errors.front();
  auto* ps = result.root()->GetComponent<ParticleSystem>();
  ASSERT_NE(ps, nullptr);
  EXPECT_EQ(m_Log->Count(LogLevel::Warning), 1u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Warning, "ParticleSystem \"Sparks\": maxParticles 0"));
  EXPECT_EQ(ps->main().simulationSpace, ParticleSimulationSpace::World);
  EXPECT_EQ(ps->main().startLifetime, (ParticleRange{1.0f, 2.0f}));
  EXPECT_EQ(ps->randomSeed(), 3u);
  EXPECT_EQ(ps->textureSheetAnimation().numTilesX, 4);
  EXPECT_EQ(result.root()->GetComponent<ParticleSystemRenderer>()->lengthScale(), 3.0f);
  // One second would bring 50 particles by rate and 10 by burst. The system keeps playing, so the
  // maximum alone holds the count at 0.
  for (int i = 0; i < 10; ++i) {
    Runtime::Step(0.1);
  }
  EXPECT_TRUE(ps->isPlaying());
  EXPECT_EQ(ps->particleCount(), 0);
}

}  // namespace
}  // namespace engine
