// The SDL back end in real runs, under SDL's "disk" audio driver, which writes the raw output
// (48 kHz stereo float) to a file at the pace of a real device: the sample game makes sound,
// the file covers the run's time, and half the volume gives half the peak.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/run_process.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;
using testsupport::ShellQuote;

const std::string kMorna = std::string(MORNA_BINARY_DIR) + "/morna";
const fs::path kSampleGame = fs::path(MORNA_BINARY_DIR) / "game";
constexpr double kOutputRate = 48000;
const std::string kOffline =
    " --set AD_LINK_SERVICE=http://127.0.0.1:9/link"
    " --set UPDATE_URL=http://127.0.0.1:9/update_control.txt";

// A script that plays only the theme, at VOLUME, from an audio source of its own.
constexpr const char* kProbeScript = R"(
configMgr = {}
function configMgr:getLanguage(id) return "" end
luaMain = {}
function luaMain:init()
  local o = engine.SceneObject.new("probe", nil)
  local source = o:AddComponent("AudioSource")
  source.clip = CResourceMgr.Instance:LoadAudio("music_theme", "theme")
  source.volume = VOLUME
  source.loop = true
  source:Play()
  self.source = source
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
function luaMain:onBackButtonClick() end
function luaMain:onApplicationFocus(focus) end
)";

struct Output {
  int exitCode = -1;
  std::string errors;
  double wallSeconds = 0;
  std::vector<float> samples;  // interleaved stereo
};

class AudioOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("morna_audio_" + std::to_string(getpid()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }

  // Runs `game` paced to wall time with SDL output going to a raw file.
  Output RunToDisk(const fs::path& game, const std::string& name, int frames) {
    const fs::path raw = root_ / (name + ".raw");
    const std::string command =
        "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + ShellQuote(raw.string()) + " " + kMorna +
        " run " + ShellQuote(game.string()) + " --storage " +
        ShellQuote((root_ / (name + "-storage")).string()) + " --audio sdl --frames " +
        std::to_string(frames) + " --dt 0.02" + kOffline;
    const auto start = std::chrono::steady_clock::now();
    const auto result = RunProcess(command);
    Output out;
    out.wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.exitCode = result.exitCode;
    out.errors = result.errors;
    std::ifstream in(raw, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    out.samples.resize(bytes.size() / sizeof(float));
    std::memcpy(out.samples.data(), bytes.data(), out.samples.size() * sizeof(float));
    return out;
  }
  // A copy of the sample game whose script is the probe at `volume`.
  fs::path ProbeGame(const std::string& name, const std::string& volume) {
    const fs::path game = root_ / name;
    fs::copy(kSampleGame, game, fs::copy_options::recursive);
    std::ofstream(game / "StreamingAssets" / "lua" / "luaMain.lua", std::ios::trunc)
        << std::regex_replace(kProbeScript, std::regex("VOLUME"), volume);
    return game;
  }
  static float Peak(const std::vector<float>& samples) {
    float peak = 0;
    for (float s : samples) {
      peak = std::max(peak, std::fabs(s));
    }
    return peak;
  }

  fs::path root_;
};

TEST_F(AudioOutputTest, SampleGameSoundsForTheLengthOfTheRun) {
  const Output out = RunToDisk(kSampleGame, "sample", 100);
  ASSERT_EQ(out.exitCode, 0) << out.errors;
  EXPECT_EQ(out.errors.find("playing on the null device"), std::string::npos) << out.errors;
  const double seconds = static_cast<double>(out.samples.size()) / 2 / kOutputRate;
  // The device runs from before the first frame to after the last: at least the 2 s of
  // frames, at most the whole process's time.
  EXPECT_GE(seconds, 2.0 * 0.85) << out.errors;
  EXPECT_LE(seconds, out.wallSeconds + 0.1);
  EXPECT_GT(Peak(out.samples), 0.2f) << "the theme and the clicks are heard";
}

TEST_F(AudioOutputTest, HalfTheVolumeGivesHalfThePeak) {
  const Output full = RunToDisk(ProbeGame("full", "1.0"), "full", 60);
  const Output half = RunToDisk(ProbeGame("half", "0.5"), "half", 60);
  ASSERT_EQ(full.exitCode, 0) << full.errors;
  ASSERT_EQ(half.exitCode, 0) << half.errors;
  const float loud = Peak(full.samples);
  const float quiet = Peak(half.samples);
  // The theme peaks at 0.5: below the soft clipper's threshold (0.8) at either volume.
  EXPECT_NEAR(loud, 0.5f, 0.03f) << full.errors;
  EXPECT_NEAR(quiet / loud, 0.5f, 0.02f);
}

TEST_F(AudioOutputTest, AnSdlDeviceThatCannotOpenFallsBackToTheNullDeviceWithOneWarning) {
  const auto result = RunProcess("SDL_AUDIODRIVER=nosuchdriver " + kMorna + " run " +
                                 ShellQuote(kSampleGame.string()) + " --storage " +
                                 ShellQuote((root_ / "storage").string()) +
                                 " --audio sdl --frames 3 --dt 0.02 --fast" + kOffline);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::size_t warnings = 0;
  for (std::size_t at = result.errors.find("warning: audio: "); at != std::string::npos;
       at = result.errors.find("warning: audio: ", at + 1)) {
    ++warnings;
  }
  EXPECT_EQ(warnings, 1u) << result.errors;
  EXPECT_NE(result.errors.find("playing on the null device"), std::string::npos);
}

}  // namespace
