// The settings of the hot update that the sequence reads, in one place.
#pragma once

#include <cstddef>
#include <cstdint>

namespace host {

// HOTUPDATE_VERIFY_MD5: check each downloaded file against the MD5 of the remote list and treat
// a mismatch as a failed download. Off by default (the lists are trusted).
bool HotUpdateVerifyMd5();
void setHotUpdateVerifyMd5(bool verify);

// HOTUPDATE_LOW_SPEED_BYTES / HOTUPDATE_LOW_SPEED_SECONDS: a request of the sequence that moves
// fewer bytes per second than the first for as many seconds as the second fails.
struct LowSpeedLimit {
  std::uint32_t bytesPerSecond = 1024;
  double seconds = 15.0;
};
LowSpeedLimit HotUpdateLowSpeedLimit();
void setHotUpdateLowSpeedLimit(LowSpeedLimit limit);

// HOTUPDATE_MAX_LIST_BYTES: the largest remote files.txt accepted (64 MiB by default).
std::uint64_t HotUpdateMaxListBytes();
void setHotUpdateMaxListBytes(std::uint64_t bytes);

// Room kept free beyond the download's total size when the free space is checked.
inline constexpr std::uint64_t kHotUpdateSpaceMargin = 16u << 20;
// Time to reach a server before a request of the sequence fails.
inline constexpr double kHotUpdateConnectSeconds = 15.0;
// The largest control file accepted.
inline constexpr std::uint64_t kMaxControlFileBytes = 64u << 10;
// The remote list is logged whole up to this many bytes; the rest is left out.
inline constexpr std::size_t kMaxLoggedListBytes = 64u << 10;

}  // namespace host
