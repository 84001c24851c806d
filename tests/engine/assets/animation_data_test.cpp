// Animation data: curves against closed forms, the clip file form with curves and event
// strings, controllers, and both kinds read from a packed bundle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/assets/animation_clip.h"
#include "engine/assets/animation_curve.h"
#include "engine/assets/animator_controller.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_format.h"
#include "engine/assets/zip_archive.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "tests/support/bundle_fixture.h"

namespace {

using engine::AnimationClip;
using engine::AnimationCurve;
using engine::AnimatorController;
using engine::Keyframe;

// The cubic Hermite segment written out, for comparison with the curve's own evaluation.
float Hermite(float t0, float v0, float out0, float t1, float v1, float in1, float t) {
  // The tangents are slopes in value per unit of time, while s runs from 0 to 1, so they are
  // scaled by dt. The key times must differ, or s divides by zero. For keys (0.5, 1) and (2.5, -1)
  // with slopes 2 and 3, time 1.5 gives s = 0.5 and 0.5 + 0.5 - 0.5 - 0.75 = -0.25.
  const float dt = t1 - t0;
  const float s = (t - t0) / dt;
  return (2 * s * s * s - 3 * s * s + 1) * v0 + (s * s * s - 2 * s * s + s) * dt * out0 +
         (-2 * s * s * s + 3 * s * s) * v1 + (s * s * s - s * s) * dt * in1;
}

TEST(AnimationCurveTest, MatchesClosedForms) {
  const float inf = std::numeric_limits<float>::infinity();
  // The arguments are start time, start value, end time and end value. The slope is (6 - 2) / (3 -
  // 1) = 2, so time 1.5 gives 2 + 0.5 * 2 = 3.
  const AnimationCurve linear = AnimationCurve::Linear(1, 2, 3, 6);
  const AnimationCurve constant = AnimationCurve::Constant(0, 4, 1.5f);
  // A key takes its time, value, incoming and outgoing tangent. The segment uses the outgoing 2 of
  // the first key and the incoming 3 of the second, which are the slopes handed to Hermite below.
  const AnimationCurve segment({Keyframe(0.5f, 1, 0, 2), Keyframe(2.5f, -1, 3, 0)});
  // Ease in-out has flat ends, which reduces the Hermite form to 3s^2 - 2s^3. At 0.25 that is
  // 0.1875 - 0.03125 = 0.15625.
  const AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  // An infinite slope cannot go through the cubic formula, where it would give infinity or NaN. It
  // marks a step instead: the value stays 5 until the next key's time is reached.
  const AnimationCurve step({Keyframe(0, 5, 0, inf), Keyframe(1, 9)});
  const AnimationCurve empty;
  const struct {
    const char* name;
    // The rows refer to the curves above rather than copying them, so those locals have to outlive
    // the table.
    const AnimationCurve& curve;
    float time;
    float expected;
  } cases[] = {
      {"linear before its start holds", linear, 0, 2},
      {"linear at its start", linear, 1, 2},
      {"linear quarter", linear, 1.5f, 3},
      {"linear middle", linear, 2, 4},
      {"linear at its end", linear, 3, 6},
      {"linear after its end holds", linear, 9, 6},
      {"constant", constant, 2.3f, 1.5f},
      {"constant outside", constant, -1, 1.5f},
      {"hermite quarter", segment, 1.0f, Hermite(0.5f, 1, 2, 2.5f, -1, 3, 1.0f)},
      {"hermite middle", segment, 1.5f, Hermite(0.5f, 1, 2, 2.5f, -1, 3, 1.5f)},
      {"hermite three quarters", segment, 2.0f, Hermite(0.5f, 1, 2, 2.5f, -1, 3, 2.0f)},
      {"ease in-out is smoothstep", ease, 0.25f, 3 * 0.0625f - 2 * 0.015625f},
      {"ease in-out middle", ease, 0.5f, 0.5f},
      {"an infinite tangent holds the left value", step, 0.99f, 5},
      {"the step lands on the right key", step, 1, 9},
      {"no keys is zero", empty, 3, 0},
      {"NaN reads the first key", linear, std::nanf(""), 2},
  };
  // The hint is shared by the rows, so each lookup starts from whatever the previous curve left
  // behind. EvaluateFrom must therefore treat it as a guess and check it against the curve's own
  // keys, since 7 lies beyond the end of these curves.
  std::size_t hint = 7;  // a stale segment from some other curve
  for (const auto& c : cases) {
    EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
    EXPECT_NEAR(c.curve.EvaluateFrom(c.time, hint), c.expected, 1e-5f) << c.name << " (hinted)";
  }
}

TEST(AnimationCurveTest, KeysStayInTimeOrderAndATimeHoldsOneKey) {
  // The keys are given as times 2, 0, 1, so the middle one holding 10 proves that the constructor
  // sorts them.
  AnimationCurve curve({Keyframe(2, 20), Keyframe(0, 0), Keyframe(1, 10)});
  ASSERT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.keys()[1].value, 10);
  // AddKey returns the index where the key ended up. Time 1 is already taken at index 1, so the
  // value changes from 10 to 11 and the count stays at 3.
  EXPECT_EQ(curve.AddKey(Keyframe(1, 11)), 1) << "same time replaces";
  EXPECT_EQ(curve.length(), 3);
  EXPECT_EQ(curve.keys()[1].value, 11);
  // A NaN or infinite time has no usable place in the order. Such a key is refused with -1 and the
  // curve is left as it was.
  EXPECT_EQ(curve.AddKey(Keyframe(std::nanf(""), 1)), -1);
  EXPECT_EQ(curve.AddKey(Keyframe(std::numeric_limits<float>::infinity(), 1)), -1);
  EXPECT_EQ(curve.length(), 3);
  EXPECT_TRUE(curve.RemoveKey(0));
  // Two keys are left after the first removal, at times 1 and 2, so index 5 is out of range and
  // nothing is removed. The end time is still that of the last key.
  EXPECT_FALSE(curve.RemoveKey(5));
  EXPECT_FLOAT_EQ(curve.endTime(), 2);
}

TEST(AnimationClipTest, ReadsCurvesLoopAndEventStrings) {
  // The events are written with time 1 before time 0 to show that they are sorted while reading.
  // The second curve leaves out its path, which then reads as an empty string.
  const auto clip = AnimationClip::Parse("walk", R"({
    "length": 2, "loop": true,
    "events": [{"time": 1, "function": "Step", "string": "left"}, {"time": 0, "function": "Go"}],
    "curves": [
      {"path": "arm", "property": "localEulerAngles.z",
       "keys": [{"time": 0, "value": 0, "outTangent": 90}, {"time": 2, "value": 180}]},
      {"property": "material._Tint.g", "keys": [{"time": 0, "value": 1}]}
    ]})");
  // This has to be an ASSERT: the lines below dereference the result, which holds no clip when
  // parsing failed.
  ASSERT_TRUE(clip) << clip.error();
  const AnimationClip& c = **clip;
  EXPECT_TRUE(c.loop());
  ASSERT_EQ(c.events().size(), 2u);
  EXPECT_EQ(c.events()[0].functionName, "Go");
  EXPECT_EQ(c.events()[1].stringParameter, "left");
  ASSERT_EQ(c.curves().size(), 2u);
  EXPECT_EQ(c.curves()[0].path, "arm");
  EXPECT_EQ(c.curves()[0].property.channel, engine::AnimatedChannel::EulerZ);
  EXPECT_FLOAT_EQ(c.curves()[0].curve.keys()[0].outTangent, 90);
  EXPECT_EQ(c.curves()[1].path, "");
  EXPECT_EQ(c.curves()[1].property.channel, engine::AnimatedChannel::MaterialColorG);
  // A material property name is taken apart: the middle part names the shader property, and the
  // last letter picks the channel, here green.
  EXPECT_EQ(c.curves()[1].property.materialProperty, "_Tint");
}

TEST(AnimationClipTest, RefusesMalformedCurvesAndEvents) {
  // Each row holds one fault, together with a fragment the error text must contain. Two keys at
  // the same time are an error in a file, although AddKey on a curve would replace the first. 1e39
  // is valid JSON and fits a double, but it exceeds the largest float, about 3.4e38, so it is not
  // finite once narrowed. Two curves for the same path and property are refused as well.
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({"length": 1, "loop": 1})", "\"loop\""},
      {R"({"length": 1, "events": [{"time": 0, "function": "F", "string": 3}]})", "\"string\""},
      {R"({"length": 1, "curves": {}})", "\"curves\""},
      {R"({"length": 1, "curves": [{"keys": [{"time": 0, "value": 0}]}]})", "curve 0"},
      {R"({"length": 1, "curves": [{"property": "localPosition.w",
           "keys": [{"time": 0, "value": 0}]}]})",
       "no animatable property"},
      {R"({"length": 1, "curves": [{"property": "material.", "keys": [{"time": 0, "value": 0}]}]})",
       "no animatable property"},
      {R"({"length": 1, "curves": [{"property": "localScale.x", "keys": []}]})", "non-empty"},
      {R"({"length": 1, "curves": [{"property": "localScale.x",
           "keys": [{"time": 1, "value": 0}, {"time": 1, "value": 2}]}]})",
       "does not come after"},
      {R"({"length": 1, "curves": [{"property": "localScale.x",
           "keys": [{"time": 0, "value": 1e39}]}]})",
       "finite"},
      {R"({"length": 1, "curves": [{"property": "localScale.x",
           "keys": [{"time": 0, "value": 0, "inTangent": "x"}]}]})",
       "inTangent"},
      {R"({"length": 1, "curves": [
           {"property": "localScale.x", "keys": [{"time": 0, "value": 0}]},
           {"property": "localScale.x", "keys": [{"time": 0, "value": 1}]}]})",
       "already"},
      {R"({"length": 1e39})", "\"length\""},
  };
  for (const auto& c : cases) {
    const auto clip = AnimationClip::Parse("a", c.json);
    EXPECT_FALSE(clip) << c.json;
    EXPECT_NE(clip.error().find(c.reason), std::string::npos) << c.json << ": " << clip.error();
  }
}

TEST(AnimationClipTest, SetCurveReplacesAndAnEmptyCurveRemoves) {
  AnimationClip clip("c", 1);
  ASSERT_TRUE(clip.SetCurve("", "localPosition.y", AnimationCurve::Linear(0, 0, 1, 1)));
  // The number is copied before the replacement. Anyone who kept an earlier number can tell from
  // the difference that the curves have changed.
  const auto version = clip.curvesVersion();
  ASSERT_TRUE(clip.SetCurve("", "localPosition.y", AnimationCurve::Constant(0, 1, 4)));
  EXPECT_NE(clip.curvesVersion(), version);
  ASSERT_EQ(clip.curves().size(), 1u);
  // The linear curve would give 0.5 here, so the 4 shows that the second curve took the place of
  // the first and was not added beside it.
  EXPECT_FLOAT_EQ(clip.curves()[0].curve.Evaluate(0.5f), 4);
  // "rotation" names no animatable property, so nothing is stored. The empty list at the end of
  // the test confirms it, since only localPosition.y is removed there.
  EXPECT_FALSE(clip.SetCurve("", "rotation", AnimationCurve::Constant(0, 1, 4)));
  clip.setLength(std::nanf(""));
  clip.setLength(-1);
  EXPECT_FLOAT_EQ(clip.length(), 1) << "lengths that are not a time are refused";
  clip.AddEvent({0.5f, "F", ""});
  clip.AddEvent({std::nanf(""), "G", ""});
  // This event is added last but has the earlier time, so it must come out ahead of F at 0.5.
  clip.AddEvent({0.25f, "H", ""});
  ASSERT_EQ(clip.events().size(), 2u) << "an event at no time is refused";
  EXPECT_EQ(clip.events()[0].functionName, "H");
  // Setting a curve without keys is the way to remove one, and it counts as success.
  ASSERT_TRUE(clip.SetCurve("", "localPosition.y", AnimationCurve()));
  EXPECT_TRUE(clip.curves().empty());
}

TEST(AnimatorControllerTest, ReadsStatesAndRefusesMalformedOnes) {
  const auto good =
      AnimatorController::Parse("hero", R"({"states": [{"name": "idle", "clip": {"asset": "idle"}},
                             {"name": "run", "clip": {"bundle": "fx", "asset": "run"}, "speed": 2}],
                  "defaultState": "run"})");
  ASSERT_TRUE(good) << good.error();
  EXPECT_EQ((*good)->defaultState(), "run");
  // The names keep the order of the file. That order matters when no default is given, because the
  // first state then becomes the default, as the next controller shows.
  EXPECT_EQ((*good)->stateNames(), (std::vector<std::string>{"idle", "run"}));
  EXPECT_FLOAT_EQ((*good)->FindState("run")->speed, 2);
  EXPECT_EQ((*good)->FindState("run")->clipRef.bundle, "fx");
  // A state needs no clip and no speed to be valid; its name is enough.
  const auto implicitDefault = AnimatorController::Parse("c", R"({"states": [{"name": "a"}]})");
  ASSERT_TRUE(implicitDefault);
  EXPECT_EQ((*implicitDefault)->defaultState(), "a");

  // As with clips, each row has a single fault. State names must be unique, a clip reference must
  // be an object and not a bare string, and the default has to name a state that exists.
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"([])", "JSON object"},
      {R"({"states": []})", "\"states\""},
      {R"({"states": [{"name": ""}]})", "state 0"},
      {R"({"states": [{"name": "a"}, {"name": "a"}]})", "taken"},
      {R"({"states": [{"name": "a", "speed": "fast"}]})", "\"speed\""},
      {R"({"states": [{"name": "a", "clip": "idle"}]})", "\"clip\""},
      {R"({"states": [{"name": "a"}], "defaultState": "b"})", "\"defaultState\""},
  };
  for (const auto& c : cases) {
    const auto controller = AnimatorController::Parse("c", c.json);
    EXPECT_FALSE(controller) << c.json;
    EXPECT_NE(controller.error().find(c.reason), std::string::npos)
        << c.json << ": " << controller.error();
  }
}

// Members are destroyed in reverse order: the context goes first, while the log still captures,
// and the scratch directory with the bundle files goes last.
class AnimationBundleTest : public ::testing::Test {
 protected:
  morna_test::ScratchDir m_Dir;
  morna_test::LogCapture m_Log;
  engine::Context m_Context;
};

TEST_F(AnimationBundleTest, AControllerFindsItsClipsAndThePackerChecksThem) {
  using nlohmann::json;
  morna_test::BundleSource src(m_Dir.path() / "src");
  // In the nested braces a list of pairs that each start with a string becomes a JSON object. The
  // additional pair around it makes "states" an array with one element.
  src.File("idle.anim.json", json{{"length", 1}}.dump())
      .File("hero.controller.json",
            json{{"states", {{{"name", "idle"}, {"clip", {{"asset", "idle"}}}}}}}.dump())
      .Define("actors", json::array({"idle.anim.json", "hero.controller.json"}));
  ASSERT_TRUE(src.Pack(m_Dir.path() / "out"));
  auto bundle = engine::Bundle::Open((m_Dir.path() / "out" / "actors").string());
  ASSERT_TRUE(bundle) << bundle.error();
  auto hero = (*bundle)->LoadAsset<AnimatorController>("hero");
  ASSERT_NE(hero, nullptr);
  // The pointers are compared, not the contents. The state must hold the very clip that a direct
  // load from the bundle returns, so both share one instance.
  EXPECT_EQ(hero->FindState("idle")->clip, (*bundle)->LoadAsset<AnimationClip>("idle"));

  morna_test::BundleSource lost(m_Dir.path() / "lost");
  lost.File("hero.controller.json",
            json{{"states", {{{"name", "run"}, {"clip", {{"asset", "nowhere"}}}}}}}.dump())
      .Define("lost", json::array({"hero.controller.json"}));
  // The controller names a clip that the source does not contain. Packing fails and the error
  // gives the clip's name, so the mistake shows before a bundle is ever opened.
  const auto packed = lost.Pack(m_Dir.path() / "out2");
  ASSERT_FALSE(packed);
  EXPECT_NE(packed.error().find("nowhere"), std::string::npos) << packed.error();
}

// Hand-written bundles hold what the packer refuses: a malformed clip is one error line when it
// is loaded, and a controller state whose clip is missing one warning line.
TEST_F(AnimationBundleTest, AMalformedClipIsOneErrorLineAndALostClipOneWarning) {
  const std::filesystem::path path = m_Dir.path() / "broken";
  {
    // The archive is written in a scope of its own, so the writer is finished and gone before the
    // bundle is opened from the same path.
    engine::BundleDescription description{"broken", {}};
    // The description ties an asset name to a file in the archive, so the file names here have to
    // match the entries added below.
    description.assets.push_back({"bad", engine::AssetKind::Animation, "bad.anim.json", {}});
    description.assets.push_back(
        {"hero", engine::AssetKind::Controller, "hero.controller.json", {}});
    auto writer = engine::ZipWriter::Create(path);
    ASSERT_TRUE(writer);
    ASSERT_TRUE((*writer)->Add("bundle.json", engine::BundleDescriptionToJson(description), true));
    // A negative length is refused when the clip is parsed. Opening the bundle still succeeds
    // further down, because the clip is not parsed until it is loaded.
    ASSERT_TRUE((*writer)->Add("bad.anim.json", R"({"length": -2})", true));
    ASSERT_TRUE((*writer)->Add("hero.controller.json",
                               R"({"states": [{"name": "lost", "clip": {"asset": "gone"}}]})",
                               true));
    // A zip archive keeps its directory at the end, so it cannot be read until the writer has been
    // closed.
    ASSERT_TRUE((*writer)->Close());
  }
  auto broken = engine::Bundle::Open(path.string());
  ASSERT_TRUE(broken) << broken.error();
  EXPECT_EQ((*broken)->LoadAsset<AnimationClip>("bad"), nullptr);
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Error), 1u);
  EXPECT_TRUE(m_Log.Contains("bad"));
  // Clearing the log drops the clip's error, so the counts below belong to loading the controller
  // alone.
  m_Log.Clear();
  auto hero = (*broken)->LoadAsset<AnimatorController>("hero");
  ASSERT_NE(hero, nullptr);
  // The controller loads and keeps the state, with a null clip. Code that plays a state has to
  // expect that.
  EXPECT_EQ(hero->FindState("lost")->clip, nullptr);
  EXPECT_EQ(m_Log.Count("controller hero: state lost"), 1u);
  EXPECT_EQ(m_Log->Count(engine::LogLevel::Error), 0u);
}

}  // namespace
