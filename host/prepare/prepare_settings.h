// The settings of the hot update that the sequence reads, in one place.
#pragma once

#include <cstdint>

namespace host {

// HOTUPDATE_VERIFY_MD5: check each downloaded file against the MD5 of the remote list and treat
// a mismatch as a failed download. Off by default (the lists are trusted).
bool HotUpdateVerifyMd5();
void setHotUpdateVerifyMd5(bool verify);

// Room kept free beyond the download's total size when the free space is checked.
inline constexpr std::uint64_t kHotUpdateSpaceMargin = 16u << 20;

}  // namespace host
