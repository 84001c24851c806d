// The asset kinds on their own: decoding, the readable flag, and the file forms of materials
// and animation clips with their errors.
#include <gtest/gtest.h>

#include "engine/assets/animation_clip.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/texture.h"
#include "tests/support/bundle_fixture.h"

namespace {

using namespace morna_test;

// The span points into the string without copying it, so the string must live as long as the span
// is used. A temporary made from a literal lasts until the end of the full expression, long enough
// for the Decode calls below.
std::span<const std::uint8_t> Bytes(const std::string& s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

TEST(TextureTest, PixelsReadBackOnlyWhenReadable) {
  // One pixel of the 3 by 2 image is set, at the last column and row, so swapped or flipped
  // coordinates would miss it. In the packed value red is the top byte and alpha the lowest: 0xff
  // reads as 1 and 0x80 as 128 / 255.
  const std::string png =
      PngBytes(3, 2, [](int x, int y) { return x == 2 && y == 1 ? 0xff000080u : 0u; });
  auto decoded = engine::Texture::Decode("t", Bytes(png), true);
  auto readable = decoded.value_or(nullptr);
  ASSERT_NE(readable, nullptr) << decoded.error();
  const engine::Color c = readable->GetPixel(2, 1);
  EXPECT_FLOAT_EQ(c.r, 1.0f);
  EXPECT_NEAR(c.a, 128.0f / 255.0f, 1e-6);

  LogCapture log;
  // Columns run from 0 to 2, so 3 is just past the edge. The read gives a transparent color and a
  // log line, not a failure.
  EXPECT_EQ(readable->GetPixel(3, 0).a, 0.0f);
  EXPECT_TRUE(log.Contains("outside"));
  auto hidden = engine::Texture::Decode("h", Bytes(png), false).value_or(nullptr);
  ASSERT_NE(hidden, nullptr);
  EXPECT_EQ(hidden->GetPixel(0, 0).a, 0.0f);
  EXPECT_TRUE(log.Contains("texture h is not readable"));
  // 3 * 2 pixels of 4 bytes each make 24. The flag blocks GetPixel but does not drop the data.
  EXPECT_EQ(hidden->pixels().size(), 24u) << "unreadable textures still keep their pixels";

  const auto gif = engine::Texture::Decode("x", Bytes("GIF89a"), true);
  EXPECT_EQ(gif.value_or(nullptr), nullptr);
  EXPECT_NE(gif.error().find("PNG or JPEG"), std::string::npos);
}

TEST(AudioClipTest, DecodesEveryFormatToFloatFrames) {
  for (const char* format : {"wav", "ogg", "flac"}) {
    // 4000 frames at 8000 per second last half a second, which is the length expected below
    // whatever the format.
    const std::string bytes = AudioBytes(format, 1, 8000, 4000);
    auto decoded = engine::AudioClip::Decode(format, Bytes(bytes));
    auto clip = decoded.value_or(nullptr);
    ASSERT_NE(clip, nullptr) << format << ": " << decoded.error();
    EXPECT_EQ(clip->channels(), 1) << format;
    EXPECT_EQ(clip->frequency(), 8000) << format;
    EXPECT_EQ(clip->samples(), 4000) << format;
    EXPECT_NEAR(clip->length(), 0.5, 1e-9) << format;
    float peak = 0;
    for (float s : clip->data()) {
      peak = std::max(peak, std::abs(s));
    }
    // Ogg audio is lossy, so the peak does not come back exactly, and the tolerance is far wider
    // than rounding alone would need.
    EXPECT_NEAR(peak, 0.5f, 0.05f) << format;
  }
  // The bytes begin like a WAVE file, so recognizing the header is not enough to accept them.
  const auto junk = engine::AudioClip::Decode("junk", Bytes("RIFF????WAVEjunk"));
  EXPECT_EQ(junk.value_or(nullptr), nullptr);
  EXPECT_FALSE(junk.error().empty());
}

TEST(MaterialTest, FileFormErrorsNameTheProblem) {
  // The reason is the key or property at fault. A wrong entry inside floats, colors or textures is
  // reported under its own name and not just that of the group.
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {"[1, 2]", "JSON object"},
      {R"({"shader": 3})", "\"shader\""},
      {R"({"renderQueue": 1.5})", "\"renderQueue\""},
      {R"({"floats": {"_A": "x"}})", "_A"},
      {R"({"colors": {"_C": [1, 2]}})", "_C"},
      {R"({"textures": {"_T": {"bundle": "b"}}})", "_T"},
  };
  for (const auto& c : cases) {
    const auto material = engine::Material::Parse("m", c.json);
    EXPECT_EQ(material.value_or(nullptr), nullptr) << c.json;
    const std::string& error = material.error();
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << ": " << error;
  }
  // An empty object is a valid material: the render queue falls back to its default, and asking
  // for an absent texture gives null.
  auto plain = engine::Material::Parse("m", "{}").value_or(nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->renderQueue(), engine::Material::kDefaultRenderQueue);
  EXPECT_FALSE(plain->HasProperty("_Color"));
  EXPECT_EQ(plain->GetTexture("_MainTex"), nullptr);
}

// An event needs a function name that is not empty and a time within the clip. Time 2 in a clip of
// length 1 is refused, and a nameless event is reported by its index.
TEST(AnimationClipTest, EventsMustFitTheClip) {
  const struct {
    const char* json;
    const char* reason;
  } cases[] = {
      {R"({})", "\"length\""},
      {R"({"length": -1})", "\"length\""},
      {R"({"length": 1, "events": {}})", "\"events\""},
      {R"({"length": 1, "events": [{"time": 0.5}]})", "event 0"},
      {R"({"length": 1, "events": [{"time": 0.5, "function": ""}]})", "event 0"},
      {R"({"length": 1, "events": [{"time": 2, "function": "F"}]})", "outside"},
  };
  for (const auto& c : cases) {
    const auto clip = engine::AnimationClip::Parse("a", c.json);
    EXPECT_EQ(clip.value_or(nullptr), nullptr) << c.json;
    const std::string& error = clip.error();
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.json << ": " << error;
  }
}

}  // namespace
