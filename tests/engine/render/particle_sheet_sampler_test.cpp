// The sheet sampler a mesh rebuild reads frames through: its curve look-up from the last
// segment against the plain search, frames that stay on the sheet for hostile settings, and
// the row and column of every frame.
#include "engine/render/particle_sheet_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace engine {
namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// One sampler serves all the ages of a case, so the segment remembered from one call is carried
// into the next. Evaluate, which gets no such help, is the reference.
TEST(ParticleSheetSampler, TheCurveGivesWhatTheSearchGivesInAnyOrderOfAges) {
  struct Case {
    const char* what;
    std::vector<CurveKey> keys;
  };
  const Case cases[] = {
      {"no key", {}},
      {"one key", {{0.5f, 0.25f}}},
      {"linear", {{0.0f, 0.0f}, {1.0f, 1.0f}}},
      {"up and down, past the ends",
       {{0.1f, -0.5f}, {0.3f, 1.5f}, {0.6f, 0.2f}, {0.7f, 0.9f}, {0.95f, 0.1f}}},
      {"a step (two keys at one time)", {{0.0f, 0.0f}, {0.5f, 0.2f}, {0.5f, 0.8f}, {1.0f, 1.0f}}},
      {"out of time order", {{0.8f, 1.0f}, {0.2f, 0.0f}, {0.5f, 0.7f}, {0.1f, 0.3f}}},
  };
  // Rising ages (the cached segment mostly holds), then scattered ones (it mostly misses),
  // then ages outside the curve and not finite.
  std::vector<float> ages;
  for (int i = 0; i <= 200; ++i) {
    ages.push_back(static_cast<float>(i) / 200.0f);
  }
  // 37 and 200 share no factor, so the products modulo 200 visit each of 0 to 199 once in jumps:
  // 0, 37, 74, 111, 148, 185, 22 and so on.
  for (int i = 0; i < 200; ++i) {
    ages.push_back(static_cast<float>((i * 37) % 200) / 199.0f);
  }
  // EXPECT_FLOAT_EQ fails when either side is NaN, so a NaN age has to give an ordinary number
  // from both look-ups.
  for (float t : {-1.0f, 2.0f, 0.5f, kNaN, kInf, -kInf, 0.3f}) {
    ages.push_back(t);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ParticleTextureSheetAnimationModule sheet;
    sheet.frameOverTime.keys = c.keys;
    ParticleSheetSampler sampler(sheet);
    for (float t : ages) {
      EXPECT_FLOAT_EQ(sampler.Curve(t), sheet.frameOverTime.Evaluate(t)) << "t = " << t;
    }
  }
}

TEST(ParticleSheetSampler, FramesStayOnTheSheetWhateverTheCurveCyclesAndAge) {
  ParticleTextureSheetAnimationModule sheet;
  sheet.enabled = true;
  sheet.numTilesX = 4;
  sheet.numTilesY = 2;
  // Keys of NaN, keys whose blend between minus and plus infinity is NaN, and keys of 1e30 that
  // overflow a float when multiplied by 1e30 cycles. Converting such a value to int is undefined
  // in C++, so the range has to be enforced before the conversion.
  const std::vector<std::vector<CurveKey>> curves = {
      {{0.0f, kNaN}, {1.0f, kNaN}},
      {{0.0f, -kInf}, {1.0f, kInf}},
      {{0.0f, 1e30f}, {1.0f, -1e30f}},
  };
  for (const auto& keys : curves) {
    sheet.frameOverTime.keys = keys;
    for (auto type :
         {TextureSheetAnimationType::WholeSheet, TextureSheetAnimationType::SingleRow}) {
      sheet.animation = type;
      for (float cycles : {1.0f, -3.0f, 0.0f, 1e30f, kNaN}) {
        sheet.cycleCount = cycles;
        // Built anew after each change of the settings, so each combination is sampled from its
        // own state.
        ParticleSheetSampler sampler(sheet);
        for (float age : {0.0f, 0.25f, 0.999f, 1.0f, -0.5f, kNaN, kInf}) {
          const int frame = sampler.Frame(age);
          // 4 by 2 tiles make 8 frames, so 0 to 7 are the valid numbers in both animation types.
          EXPECT_GE(frame, 0) << age << " " << cycles;
          EXPECT_LT(frame, 8) << age << " " << cycles;
        }
      }
    }
  }
  // Off: frame 0 and no layout.
  sheet.enabled = false;
  ParticleSheetSampler off(sheet);
  EXPECT_EQ(off.Frame(0.5f), 0);
  EXPECT_EQ(off.frames(), 0);
  EXPECT_EQ(off.frameSize(), (Vector2{0.0f, 0.0f}));
}

// Frames are numbered along a row first: with 7 columns, frame 16 is row 2, column 2. The widths
// include ones that are not powers of two, where a division done through a rounded reciprocal
// could slip by one.
TEST(ParticleSheetSampler, EveryFrameHasTheRowAndColumnOfItsNumber) {
  ParticleTextureSheetAnimationModule sheet;
  sheet.enabled = true;
  constexpr int kMax = ParticleTextureSheetAnimationModule::kMaxTiles;
  for (int tilesX : {1, 3, 7, 1000, kMax}) {
    sheet.numTilesX = tilesX;
    sheet.numTilesY = kMax;
    const ParticleSheetSampler sampler(sheet);
    ASSERT_EQ(sampler.frames(), tilesX * kMax);
    for (int f = 0; f < sampler.frames(); ++f) {
      // -1 is no valid cell, so a Cell call that writes nothing is caught too.
      int column = -1;
      int row = -1;
      sampler.Cell(f, column, row);
      // A plain comparison keeps the loop over up to kMax * kMax frames cheap, and FAIL leaves the
      // test at the first wrong frame instead of reporting thousands.
      if (row != f / tilesX || column != f % tilesX) {
        FAIL() << "frame " << f << " of " << tilesX << " columns: " << column << ", " << row;
      }
    }
  }
}

}  // namespace
}  // namespace engine
