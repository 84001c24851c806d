#include "engine/physics/broad_phase.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace engine {
namespace {

bool UsableBox(const Aabb& b) {
  return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.min.z) &&
         std::isfinite(b.max.x) && std::isfinite(b.max.y) && std::isfinite(b.max.z) &&
         b.min.x <= b.max.x && b.min.y <= b.max.y && b.min.z <= b.max.z;
}

float Along(Vector3 v, int axis) {
  return axis == 0 ? v.x : (axis == 1 ? v.y : v.z);
}

// Cell coordinates stay well inside int32 so that ranges and their sizes never overflow.
std::int32_t CellOf(float value, double inverseCell) {
  constexpr double kLimit = 1 << 28;
  const double c = std::floor(static_cast<double>(value) * inverseCell);
  return static_cast<std::int32_t>(std::clamp(c, -kLimit, kLimit));
}

std::uint32_t Hash(std::int32_t u, std::int32_t v) {
  std::uint32_t h =
      static_cast<std::uint32_t>(u) * 0x9E3779B1u ^ static_cast<std::uint32_t>(v) * 0x85EBCA77u;
  return h ^ (h >> 15);
}

}  // namespace

void BroadPhase::FindPairs(std::span<const Aabb> boxes, std::vector<IndexPair>& pairs) {
  pairs.clear();
  m_Oversized.clear();
  const auto n = static_cast<std::uint32_t>(boxes.size());
  m_FirstCell.assign(n, Cell{kNoCell, 0});
  m_LastCell.resize(n);

  // The grid's axes (the two of widest spread) and cell edge (three times the mean side of
  // the boxes: a typical box then covers one or two cells, and a cell holds a few boxes).
  Vector3 lo{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
             std::numeric_limits<float>::max()};
  Vector3 hi = lo * -1.0f;
  double sum = 0.0;
  std::uint32_t usable = 0;
  for (const Aabb& b : boxes) {
    if (UsableBox(b)) {
      lo = Vector3::Min(lo, b.min);
      hi = Vector3::Max(hi, b.max);
      sum += static_cast<double>(b.max.x - b.min.x) + (b.max.y - b.min.y) + (b.max.z - b.min.z);
      ++usable;
    }
  }
  if (usable < 2) {
    return;
  }
  const Vector3 spread = hi - lo;
  const int flat =
      spread.x <= spread.y && spread.x <= spread.z ? 0 : (spread.y <= spread.z ? 1 : 2);
  const int au = flat == 0 ? 1 : 0;
  const int av = flat == 2 ? 1 : 2;
  const double cell = std::max(3.0 * sum / (3.0 * usable), 1e-4);
  const double inverse = 1.0 / cell;

  // Which cells each box covers, counted per bucket.
  std::size_t entries = 0;
  for (std::uint32_t i = 0; i < n; ++i) {
    const Aabb& b = boxes[i];
    if (!UsableBox(b)) {
      continue;
    }
    const Cell first{CellOf(Along(b.min, au), inverse), CellOf(Along(b.min, av), inverse)};
    const Cell last{CellOf(Along(b.max, au), inverse), CellOf(Along(b.max, av), inverse)};
    // Each side is checked before the product, which then cannot overflow.
    const std::int64_t nu = std::int64_t{last.u} - first.u + 1;
    const std::int64_t nv = std::int64_t{last.v} - first.v + 1;
    if (nu > kMaxCellsPerBox || nv > kMaxCellsPerBox || nu * nv > kMaxCellsPerBox) {
      m_Oversized.push_back(i);
      continue;
    }
    m_FirstCell[i] = first;
    m_LastCell[i] = last;
    entries += static_cast<std::size_t>(nu * nv);
  }

  std::size_t buckets = 1;
  while (buckets < entries) {
    buckets <<= 1;
  }
  const auto mask = static_cast<std::uint32_t>(buckets - 1);
  m_BucketStart.assign(buckets + 1, 0);
  auto forEachCell = [&](auto&& fn) {
    for (std::uint32_t i = 0; i < n; ++i) {
      const Cell first = m_FirstCell[i];
      if (first.u == kNoCell) {
        continue;
      }
      const Cell last = m_LastCell[i];
      for (std::int32_t u = first.u; u <= last.u; ++u) {
        for (std::int32_t v = first.v; v <= last.v; ++v) {
          fn(Cell{u, v}, i);
        }
      }
    }
  };
  forEachCell([&](Cell c, std::uint32_t) { ++m_BucketStart[(Hash(c.u, c.v) & mask) + 1]; });
  for (std::size_t b = 0; b < buckets; ++b) {
    m_BucketStart[b + 1] += m_BucketStart[b];
  }
  // Counting sort: each entry lands in its bucket's run, filled from the run's end down.
  m_Sorted.resize(entries);
  forEachCell([&](Cell c, std::uint32_t i) {
    const std::uint32_t bucket = Hash(c.u, c.v) & mask;
    m_Sorted[--m_BucketStart[bucket + 1]] = Entry{c, i, bucket};
  });

  // Entries of one bucket sit together; compare within each run.
  for (std::size_t p = 0; p < entries; ++p) {
    const Entry& ep = m_Sorted[p];
    for (std::size_t q = p + 1; q < entries && m_Sorted[q].bucket == ep.bucket; ++q) {
      const Entry& eq = m_Sorted[q];
      if (ep.box == eq.box || !(ep.cell == eq.cell) || !AabbOverlap(boxes[ep.box], boxes[eq.box])) {
        continue;
      }
      // Report only in the first cell the two share.
      const Cell& fp = m_FirstCell[ep.box];
      const Cell& fq = m_FirstCell[eq.box];
      if (ep.cell.u == std::max(fp.u, fq.u) && ep.cell.v == std::max(fp.v, fq.v)) {
        pairs.emplace_back(std::min(ep.box, eq.box), std::max(ep.box, eq.box));
      }
    }
  }

  // Oversized boxes against everything (each other once).
  for (const std::uint32_t o : m_Oversized) {
    for (std::uint32_t j = 0; j < n; ++j) {
      if (j == o || !UsableBox(boxes[j]) || !AabbOverlap(boxes[o], boxes[j])) {
        continue;
      }
      if (j < o && std::binary_search(m_Oversized.begin(), m_Oversized.end(), j)) {
        continue;  // that pair was reported from j
      }
      pairs.emplace_back(std::min(o, j), std::max(o, j));
    }
  }
}

}  // namespace engine
