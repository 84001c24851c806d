#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

bool FiniteBox(const Aabb& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
         std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z);
}

// Cell coordinates stay well inside int32 so that ranges and their sizes never overflow.
std::int32_t CellOf(float value, float inverseCell) {
  constexpr double kLimit = 1 << 28;
  const double c = std::floor(static_cast<double>(value) * inverseCell);
  return static_cast<std::int32_t>(std::clamp(c, -kLimit, kLimit));
}

std::uint32_t Hash(std::int32_t x, std::int32_t y, std::int32_t z) {
  return (static_cast<std::uint32_t>(x) * 73856093u) ^ (static_cast<std::uint32_t>(y) * 19349663u) ^
         (static_cast<std::uint32_t>(z) * 83492791u);
}

}  // namespace

void BroadPhase::FindPairs(std::span<const Aabb> boxes, std::vector<IndexPair>& pairs) {
  pairs.clear();
  m_Entries.clear();
  m_Oversized.clear();
  m_FirstCell.resize(boxes.size());

  // The cell edge: twice the mean of the boxes' largest sides, so a typical box covers a few.
  double sum = 0.0;
  std::size_t counted = 0;
  for (const Aabb& b : boxes) {
    if (FiniteBox(b)) {
      sum += std::max({b.max.x - b.min.x, b.max.y - b.min.y, b.max.z - b.min.z});
      ++counted;
    }
  }
  if (counted < 2) {
    return;
  }
  const double cell = std::max(2.0 * sum / static_cast<double>(counted), 1e-4);
  const float inverse = static_cast<float>(1.0 / cell);

  for (std::uint32_t i = 0; i < boxes.size(); ++i) {
    const Aabb& b = boxes[i];
    if (!FiniteBox(b) || b.min.x > b.max.x || b.min.y > b.max.y || b.min.z > b.max.z) {
      continue;
    }
    const Cell lo{CellOf(b.min.x, inverse), CellOf(b.min.y, inverse), CellOf(b.min.z, inverse)};
    const Cell hi{CellOf(b.max.x, inverse), CellOf(b.max.y, inverse), CellOf(b.max.z, inverse)};
    // Each side is checked before the product, which then cannot overflow.
    const std::int64_t nx = std::int64_t{hi.x} - lo.x + 1;
    const std::int64_t ny = std::int64_t{hi.y} - lo.y + 1;
    const std::int64_t nz = std::int64_t{hi.z} - lo.z + 1;
    if (nx > kMaxCellsPerBox || ny > kMaxCellsPerBox || nz > kMaxCellsPerBox ||
        nx * ny * nz > kMaxCellsPerBox) {
      m_Oversized.push_back(i);
      continue;
    }
    m_FirstCell[i] = lo;
    for (std::int32_t x = lo.x; x <= hi.x; ++x) {
      for (std::int32_t y = lo.y; y <= hi.y; ++y) {
        for (std::int32_t z = lo.z; z <= hi.z; ++z) {
          m_Entries.push_back({{x, y, z}, i});
        }
      }
    }
  }

  // Counting sort of the entries into buckets.
  std::size_t buckets = 1;
  while (buckets < m_Entries.size() * 2) {
    buckets <<= 1;
  }
  const std::uint32_t mask = static_cast<std::uint32_t>(buckets - 1);
  m_BucketStart.assign(buckets + 1, 0);
  for (const Entry& e : m_Entries) {
    ++m_BucketStart[(Hash(e.cell.x, e.cell.y, e.cell.z) & mask) + 1];
  }
  for (std::size_t b = 0; b < buckets; ++b) {
    m_BucketStart[b + 1] += m_BucketStart[b];
  }
  m_Sorted.resize(m_Entries.size());
  {
    std::vector<std::uint32_t>& next = m_BucketStart;  // advanced while filling, then restored
    for (const Entry& e : m_Entries) {
      m_Sorted[next[Hash(e.cell.x, e.cell.y, e.cell.z) & mask]++] = e;
    }
    // Each start moved to the next bucket's start; shift back.
    for (std::size_t b = buckets; b > 0; --b) {
      next[b] = next[b - 1];
    }
    next[0] = 0;
  }

  for (std::size_t b = 0; b < buckets; ++b) {
    const std::uint32_t begin = m_BucketStart[b], end = m_BucketStart[b + 1];
    for (std::uint32_t p = begin; p + 1 < end; ++p) {
      const Entry& ep = m_Sorted[p];
      for (std::uint32_t q = p + 1; q < end; ++q) {
        const Entry& eq = m_Sorted[q];
        if (ep.box == eq.box || !(ep.cell == eq.cell)) {
          continue;
        }
        const Aabb& a = boxes[ep.box];
        const Aabb& c = boxes[eq.box];
        if (!AabbOverlap(a, c)) {
          continue;
        }
        // Report only in the first cell the two share.
        const Cell& fa = m_FirstCell[ep.box];
        const Cell& fc = m_FirstCell[eq.box];
        const Cell first{std::max(fa.x, fc.x), std::max(fa.y, fc.y), std::max(fa.z, fc.z)};
        if (ep.cell == first) {
          pairs.emplace_back(std::min(ep.box, eq.box), std::max(ep.box, eq.box));
        }
      }
    }
  }

  // Oversized boxes against everything (each other once).
  for (std::size_t k = 0; k < m_Oversized.size(); ++k) {
    const std::uint32_t o = m_Oversized[k];
    for (std::uint32_t j = 0; j < boxes.size(); ++j) {
      if (j == o || !FiniteBox(boxes[j]) || !AabbOverlap(boxes[o], boxes[j])) {
        continue;
      }
      const bool otherOversized = std::binary_search(m_Oversized.begin(), m_Oversized.end(), j);
      if (otherOversized && j < o) {
        continue;  // that pair was reported from j
      }
      pairs.emplace_back(std::min(o, j), std::max(o, j));
    }
  }
}

}  // namespace engine
