// BroadPhase: finds the pairs of boxes that overlap without testing all pairs. Each box goes
// into the cells of a uniform grid that it covers; the grid spans the two axes along which the
// boxes spread the most (the third is left to the box test, since game scenes are mostly
// flat), its cell size is worked out from the boxes themselves, and cells are hashed into
// buckets so that only boxes sharing a bucket are compared. A pair is reported in the one cell
// where both boxes start to share cells, so it comes out once. Boxes too large for the grid
// (more than kMaxCellsPerBox cells) are compared with every other box instead.
// The buffers are kept between calls, so a steady scene does not allocate.
#pragma once

#include <climits>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "engine/math/vector3.h"

namespace engine {

struct Aabb {
  Vector3 min;
  Vector3 max;
};

using IndexPair = std::pair<std::uint32_t, std::uint32_t>;

class BroadPhase {
 public:
  static constexpr int kMaxCellsPerBox = 64;

  // Replaces `pairs` with every pair (i, j), i < j, of boxes that overlap or touch, in no set
  // order. A box with a coordinate that is not finite overlaps nothing.
  void FindPairs(std::span<const Aabb> boxes, std::vector<IndexPair>& pairs);

 private:
  struct Cell {
    std::int32_t u, v;
    friend bool operator==(const Cell&, const Cell&) = default;
  };
  struct Entry {
    Cell cell;
    std::uint32_t box;
    std::uint32_t bucket;
  };
  // The first cell of a box left out of the grid (real cells stay within +-2^28).
  static constexpr std::int32_t kNoCell = INT32_MIN;

  std::vector<Cell> m_FirstCell;  // per box: the lowest cell it covers (u = kNoCell: none)
  std::vector<Cell> m_LastCell;
  std::vector<Entry> m_Sorted;
  std::vector<std::uint32_t> m_BucketStart;
  std::vector<std::uint32_t> m_Oversized;
};

// Whether two boxes overlap or touch.
inline bool AabbOverlap(const Aabb& a, const Aabb& b) {
  return a.min.x <= b.max.x && b.min.x <= a.max.x && a.min.y <= b.max.y && b.min.y <= a.max.y &&
         a.min.z <= b.max.z && b.min.z <= a.max.z;
}

}  // namespace engine
