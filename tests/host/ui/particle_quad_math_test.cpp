// The per-particle arithmetic of the UI particle mesh: the rotation's sine and cosine against
// the library's, exact at quarter turns; the four-wide pass over a block of particles giving
// each one the same bits as the one-at-a-time form, whatever lanes it shares (the library
// fallback for huge and non-finite rotations included); the colour's 8-bit rounding.
#include "host/ui/particle_quad_math.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace host::particle_quads {
namespace {

TEST(ParticleQuadMathTest, SineAndCosineOfATurnFollowTheLibraryAndAreExactAtQuarterTurns) {
  for (int tenth = -7200; tenth <= 7200; ++tenth) {
    const float degrees = static_cast<float>(tenth) * 0.1f;
    float s = 0.0f;
    float c = 0.0f;
    SinCosOfTurn(degrees, s, c);
    const double a = -static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
    ASSERT_NEAR(s, std::sin(a), 2e-7) << degrees;
    ASSERT_NEAR(c, std::cos(a), 2e-7) << degrees;
  }
  struct Quarter {
    float degrees, sin, cos;
  };
  for (const Quarter& q : {Quarter{90, -1, 0}, Quarter{-90, 1, 0}, Quarter{180, 0, -1},
                           Quarter{-270, -1, 0}, Quarter{720, 0, 1}}) {
    float s = 2.0f;
    float c = 2.0f;
    SinCosOfTurn(q.degrees, s, c);
    EXPECT_EQ(s, q.sin) << q.degrees;  // either zero stands for 0
    EXPECT_EQ(c, q.cos) << q.degrees;
  }
}

TEST(ParticleQuadMathTest, FourAtOnceGivesEveryParticleTheBitsOfOneAtATime) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // Quarter-turn boundaries, both zeros, the edge of the series' range and past it, values
  // that are not finite, a subnormal, and ordinary turns between them.
  const std::vector<float> rotations = {
      0.0f,   -0.0f,   45.0f,       -45.0f, 44.999f, 135.0f, 90.0f, -90.0f,    359.9f,
      -720.f, 1e7f,    9999999.0f,  -1e7f,  3e38f,   nan,    inf,   -inf,      1e-30f,
      1e-45f, 12.345f, -12345.678f, 225.5f, 7.0f,    -0.5f,  1e6f,  -123456.7f};
  std::vector<engine::Particle> particles(rotations.size());
  for (std::size_t i = 0; i < rotations.size(); ++i) {
    particles[i].rotation = rotations[i];
  }
  // Each start shifts which rotations share a group of four, and leaves a different tail.
  for (std::size_t start = 0; start < 4; ++start) {
    SCOPED_TRACE(start);
    const std::size_t count = particles.size() - start;
    std::vector<float> sines(count);
    std::vector<float> cosines(count);
    TurnsOf(particles.data() + start, count, sines.data(), cosines.data());
    for (std::size_t i = 0; i < count; ++i) {
      float s = 0.0f;
      float c = 0.0f;
      SinCosOfTurn(particles[start + i].rotation, s, c);
      EXPECT_EQ(std::bit_cast<std::uint32_t>(sines[i]), std::bit_cast<std::uint32_t>(s))
          << particles[start + i].rotation;
      EXPECT_EQ(std::bit_cast<std::uint32_t>(cosines[i]), std::bit_cast<std::uint32_t>(c))
          << particles[start + i].rotation;
    }
  }
}

TEST(ParticleQuadMathTest, AColourRoundsToItsEightBitChannelsEachOnItsOwn) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    engine::Color in;
    std::array<float, 4> bytes;
  };
  const Case cases[] = {
      {{1.0f, 0.5f, 0.25f, 0.3f}, {255, 128, 64, 77}},
      // Out of range and not a number: clamped into 0..1, NaN to 0.
      {{nan, -1.0f, 2.0f, -0.0f}, {0, 0, 255, 0}},
      {{0.001f, 0.999f, 0.002f, 0.998f}, {0, 255, 1, 254}},
  };
  for (const Case& c : cases) {
    const Float4 q = Quantized(c.in);
    const std::array<float, 4> channels = {q[0], q[1], q[2], q[3]};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_NEAR(channels[i] * 255.0f, c.bytes[i], 1e-4f) << "channel " << i;
      EXPECT_FALSE(std::signbit(channels[i])) << "channel " << i;
    }
  }
}

}  // namespace
}  // namespace host::particle_quads
