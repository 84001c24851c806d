/*
 * Reads and writes the hot-update values held in CAppConst. The getters bring the two speed values
 * and the list cap into range, while the setters only convert types.
 */
#include "host/prepare/prepare_settings.h"

#include <algorithm>
#include <limits>

#include "host/core/app_const.h"

namespace host {

bool HotUpdateVerifyMd5() {
  return CAppConst::HOTUPDATE_VERIFY_MD5;
}
void setHotUpdateVerifyMd5(bool verify) {
  CAppConst::HOTUPDATE_VERIFY_MD5 = verify;
}

LowSpeedLimit HotUpdateLowSpeedLimit() {
  const std::int64_t bytes = std::clamp<std::int64_t>(CAppConst::HOTUPDATE_LOW_SPEED_BYTES, 1,
                                                      std::numeric_limits<std::int32_t>::max());
  const std::int64_t seconds =
      std::clamp<std::int64_t>(CAppConst::HOTUPDATE_LOW_SPEED_SECONDS, 1, 24 * 3600);
  return LowSpeedLimit{static_cast<std::uint32_t>(bytes), static_cast<double>(seconds)};
}
void setHotUpdateLowSpeedLimit(LowSpeedLimit limit) {
  CAppConst::HOTUPDATE_LOW_SPEED_BYTES = limit.bytesPerSecond;
  // The cast drops the fraction: 2.9 seconds is stored as 2, and 0.5 as 0, which the getter raises
  // to 1.
  CAppConst::HOTUPDATE_LOW_SPEED_SECONDS = static_cast<std::int64_t>(limit.seconds);
}

// At least 1, since a cap of 0 means no cap to NewHotUpdateRequest.
std::uint64_t HotUpdateMaxListBytes() {
  return static_cast<std::uint64_t>(std::max<std::int64_t>(CAppConst::HOTUPDATE_MAX_LIST_BYTES, 1));
}
void setHotUpdateMaxListBytes(std::uint64_t bytes) {
  CAppConst::HOTUPDATE_MAX_LIST_BYTES = static_cast<std::int64_t>(bytes);
}

}  // namespace host
