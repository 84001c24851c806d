// The broad phase finds exactly the overlapping pairs that testing all pairs finds, on random
// scenes of small, large and degenerate boxes.
#include "engine/physics/broad_phase.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <random>

namespace engine {
namespace {

// The slow but plain reference: j starts after i, so each pair appears once, smaller index first
// and in ascending order. That is why a sorted result can be compared with it directly.
std::vector<IndexPair> AllPairs(const std::vector<Aabb>& boxes) {
  std::vector<IndexPair> out;
  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    for (std::uint32_t j = i + 1; j < boxes.size(); ++j) {
      if (AabbOverlap(boxes[i], boxes[j])) {
        out.emplace_back(i, j);
      }
    }
  }
  return out;
}

std::vector<Aabb> RandomScene(unsigned seed, int count, float world) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<float> where(-world, world);
  std::uniform_real_distribution<float> small(0.0f, 1.5f);
  std::uniform_real_distribution<float> large(5.0f, 40.0f);
  std::vector<Aabb> boxes;
  for (int i = 0; i < count; ++i) {
    // Heights spread over a tenth of the width, which crowds the boxes and gives more overlaps to
    // find.
    const Vector3 c{where(rng), where(rng) * 0.1f, where(rng)};
    // One in fifty is far larger than the rest (covers many grid cells), some are flat.
    const bool big = i % 50 == 7;
    Vector3 h{big ? large(rng) : small(rng), big ? large(rng) : small(rng),
              big ? large(rng) : small(rng)};
    if (i % 13 == 0) {
      h.y = 0.0f;
    }
    boxes.push_back({c - h, c + h});
  }
  return boxes;
}

TEST(BroadPhaseTest, FindsTheSamePairsAsTestingAllPairs) {
  // One object and one result vector serve all scenes, so pairs left over from an earlier scene
  // would show up as errors.
  BroadPhase broad;
  std::vector<IndexPair> found;
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    for (int count : {2, 40, 600}) {
      std::vector<Aabb> boxes = RandomScene(seed, count, 30.0f);
      broad.FindPairs(boxes, found);
      // The order of the found pairs is not part of the contract. Sorting also puts duplicates
      // side by side for adjacent_find.
      std::sort(found.begin(), found.end());
      EXPECT_TRUE(std::adjacent_find(found.begin(), found.end()) == found.end())
          << "a pair reported twice, seed " << seed;
      EXPECT_EQ(found, AllPairs(boxes)) << "seed " << seed << ", " << count << " boxes";
    }
  }
}

TEST(BroadPhaseTest, BoxesThatAreNotFiniteOrSitFarOutOverlapNothingButStayCorrect) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  std::vector<Aabb> boxes = {
      {{0, 0, 0}, {1, 1, 1}},
      {{0.5f, 0.5f, 0.5f}, {2, 2, 2}},
      {{nan, 0, 0}, {1, 1, 1}},
      {{-inf, 0, 0}, {inf, 1, 1}},
      {{1e30f, 1e30f, 1e30f}, {1.0001e30f, 1e30f, 1e30f}},
      {{1e30f, 1e30f, 1e30f}, {1.0001e30f, 1e30f, 1e30f}},
  };
  BroadPhase broad;
  std::vector<IndexPair> found;
  broad.FindPairs(boxes, found);
  std::sort(found.begin(), found.end());
  // Boxes 0 and 1 share the space from 0.5 to 1. The box with a NaN and the infinite one pair with
  // nothing, though the latter spans box 0. Boxes 4 and 5 coincide at 1e30, too large for a 64-bit
  // integer, and must still be found.
  EXPECT_EQ(found, (std::vector<IndexPair>{{0, 1}, {4, 5}}));
}

}  // namespace
}  // namespace engine
