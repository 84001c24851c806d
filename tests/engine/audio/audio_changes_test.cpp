// What a playing source hands the mixer from frame to frame: a change of anything its gains,
// pitch, loop or pause are made from reaches the mixer in the next frame; a frame in which
// nothing changed sends nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/base/base.h"
#include "engine/base/reflector.h"
#include "engine/loop/runtime.h"
#include "tests/support/audio_fixture.h"

namespace engine {
namespace {

// Gives one second of a mono 440 Hz sine. No case steps anywhere near 50 frames of 20 ms, so the
// clip does not run out even where a case turns looping off or raises the pitch to 1.5.
std::shared_ptr<AudioClip> Tone() {
  constexpr int kRate = 22050;
  std::vector<float> s(kRate);
  for (std::size_t i = 0; i < s.size(); ++i) {
    s[i] = 0.25f * static_cast<float>(
                       std::sin(2.0 * 3.14159265358979 * 440.0 * static_cast<double>(i) / kRate));
  }
  return std::make_shared<AudioClip>("tone", 1, kRate, std::move(s));
}

// A looping source under a "rig" object, heard by a listener at the origin; positioned
// sources stand off to the side and ahead, within their custom rolloff's range.
class AudioChangesTest : public morna_test::NullAudioTest {
 protected:
  struct Scene {
    AudioListener* ears = nullptr;
    SceneObject* rig = nullptr;
    AudioSource* source = nullptr;
    // Holds root objects. The source's object is left out because it is a child of the rig, and a
    // case that makes another root adds it here.
    std::vector<SceneObject*> made;  // destroyed at the end of the case
  };

  static Scene Build(bool positioned) {
    Scene scene;
    scene.ears = &SceneObject::Create("ears").AddComponent<AudioListener>();
    scene.rig = &SceneObject::Create("rig");
    scene.made = {&scene.ears->sceneObject(), scene.rig};
    SceneObject& o = SceneObject::Create("source", &scene.rig->transform());
    // Off the axis on purpose. At a distance of sqrt(13), about 3.6, both the distance gain and
    // the pan depend on this position.
    o.transform().setPosition({2, 0, 3});
    scene.source = &o.AddComponent<AudioSource>();
    scene.source->setClip(Tone());
    scene.source->setLoop(true);
    // The custom mode is what makes the rolloff curve count. The source at about 3.6 lies strictly
    // between 1 and 11, so moving either limit changes its gain.
    if (positioned) {
      scene.source->setSpatialBlend(1);
      scene.source->setRolloffMode(RolloffMode::Custom);
      scene.source->setMinDistance(1);
      scene.source->setMaxDistance(11);
    }
    scene.source->Play();
    return scene;
  }

  // One frame is 20 ms of game time.
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      Runtime::Step(0.02);
    }
  }

  static void TearDownScene(const Scene& scene) {
    for (SceneObject* o : scene.made) {
      Destroy(o);
    }
    Step(3);  // the destruction at the frame end, the stop, the mixer confirming the end
    ASSERT_EQ(Audio().voicesInUse(), 0u);
  }
};

TEST_F(AudioChangesTest, FramesWithoutChangesSendNothing) {
  // A flat source and a positioned one are both tried, since the positioned one also depends on
  // two transforms that stay still here.
  for (const bool positioned : {false, true}) {
    const Scene scene = Build(positioned);
    // Two frames let the start of the sound go out before the count is read, otherwise it would
    // pass for a change.
    Step(2);
    const std::uint64_t sent = Audio().commandsSent();
    Step(20);
    EXPECT_EQ(Audio().commandsSent(), sent) << "positioned " << positioned;
    // A source that had stopped would send nothing either, so the equal counts mean something only
    // while it still plays.
    EXPECT_TRUE(scene.source->isPlaying());
    TearDownScene(scene);
  }
}

TEST_F(AudioChangesTest, EachInputReachesTheMixerInTheNextFrame) {
  // Each row names the input for the failure message, says which scene it needs, and makes one
  // change. The change has to alter a value the mixer receives, so inputs such as distance and
  // curve use the positioned scene.
  const struct {
    std::string name;
    bool positioned;
    std::function<void(Scene&)> change;
  } cases[] = {
      {"volume", false, [](Scene& s) { s.source->setVolume(0.5f); }},
      {"pitch", false, [](Scene& s) { s.source->setPitch(1.5f); }},
      {"loop", false, [](Scene& s) { s.source->setLoop(false); }},
      {"mute", false, [](Scene& s) { s.source->setMute(true); }},
      {"pause", false, [](Scene& s) { s.source->Pause(); }},
      {"spatial blend", false, [](Scene& s) { s.source->setSpatialBlend(1); }},
      {"volume of a positioned source", true, [](Scene& s) { s.source->setVolume(0.5f); }},
      {"minimum distance", true, [](Scene& s) { s.source->setMinDistance(2); }},
      {"maximum distance", true, [](Scene& s) { s.source->setMaxDistance(20); }},
      {"rolloff mode", true, [](Scene& s) { s.source->setRolloffMode(RolloffMode::Logarithmic); }},
      {"rolloff curve", true,
       [](Scene& s) {
         // A curve with a single key is 0.7 at every distance, so the gain changes while nothing
         // moves.
         s.source->setCustomRolloffCurve(RolloffCurve{{{0.0f, 0.7f}}});
       }},
      {"a field written as a scene file writes it", false,
       [](Scene& s) {
         // Sets the volume by field name rather than through setVolume, so a change arriving this
         // way has to be noticed too. An empty result from WriteFields means it had nothing to
         // report.
         FieldRecord fields;
         fields.Set("volume", 0.25);
         EXPECT_TRUE(WriteFields(*s.source, fields).empty());
       }},
      {"pan: the source moves to the other side", true,
       [](Scene& s) {
         // Mirrored in x, the source keeps its distance of sqrt(13), so the pan alone makes the
         // difference.
         s.source->transform().setPosition({-2, 0, 3});
       }},
      {"distance: the source's parent moves", true,
       [](Scene& s) {
         // The source's own transform is not touched. Its world position goes from (2, 0, 3) to
         // (2, 0, 7), and the distance from about 3.6 to 7.3, still inside the range.
         s.rig->transform().setPosition({0, 0, 4});
       }},
      {"the listener moves", true,
       [](Scene& s) {
         // The source is now at (2, 0, 1) as seen from the listener, which changes distance and
         // direction together.
         s.ears->transform().setPosition({0, 0, 2});
       }},
      {"the listener turns", true,
       [](Scene& s) { s.ears->transform().setRotation(Quaternion::Euler(0, 90, 0)); }},
      {"another listener takes over", true,
       [](Scene& s) {
         // The first listener stays alive, so the newer one has to be chosen over it. From (5, 0,
         // 0) the source is about 4.2 away and on the left. Adding the object to made keeps it
         // from being the listener of later cases.
         SceneObject& other = SceneObject::Create("other ears");
         other.transform().setPosition({5, 0, 0});
         other.AddComponent<AudioListener>();
         s.made.push_back(&other);
       }},
  };
  for (const auto& c : cases) {
    Scene scene = Build(c.positioned);
    Step(3);
    // The counter runs on across cases, so each case compares against its own starting value.
    const std::uint64_t sent = Audio().commandsSent();
    c.change(scene);
    Step();
    // Exactly one command: a missed change would leave the count as it was, and a change sent in
    // pieces would raise it by more.
    EXPECT_EQ(Audio().commandsSent(), sent + 1) << c.name;
    Step(3);
    EXPECT_EQ(Audio().commandsSent(), sent + 1) << c.name << ": and nothing after it";
    TearDownScene(scene);
  }
}

}  // namespace
}  // namespace engine
