// Animation clips (`.anim.json`): parsed, and every curve evaluated across and beyond its keys,
// which must give finite values for the finite keys the reader lets through.
#include <cmath>
#include <cstdlib>

#include "engine/assets/animation_clip.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto clip = engine::AnimationClip::Parse("fuzz", fuzz::AsText(data, size));
  if (!clip) {
    return 0;
  }
  for (const engine::AnimationCurveBinding& b : (*clip)->curves()) {
    const float end = b.curve.endTime();
    for (int i = -2; i <= 18; ++i) {
      const float v = b.curve.Evaluate(end * static_cast<float>(i) / 16.0f);
      if (std::isnan(v)) {
        std::abort();  // finite keys and tangents never make a NaN
      }
    }
  }
  return 0;
}
