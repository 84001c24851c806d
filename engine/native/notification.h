// The records of the local-notification service: a notification (what is shown, when, and
// the data that comes back when the user opens the game from it) and a channel (how the
// system presents the notifications posted to it).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/common/result.h"

namespace engine::native {

// A wall-clock date and time without a time zone, as a count of 100-nanosecond ticks since
// 0001-01-01 00:00:00. The notification service reads it as the device's local time.
struct LocalDateTime {
  std::int64_t ticks = 0;
  friend auto operator<=>(const LocalDateTime&, const LocalDateTime&) = default;
};

inline constexpr std::int64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 00:00:00 in ticks.
inline constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;
// 9999-12-31 23:59:59.9999999, the last representable moment.
inline constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;

// `base` plus `seconds`, rounded to the millisecond. Fails when the sum leaves the years
// 1 to 9999 (or `seconds` is not a number).
Result<LocalDateTime> AddSeconds(LocalDateTime base, double seconds);
// The device's local wall-clock time now.
LocalDateTime LocalNow();
// "2024-01-01T08:30:00" (seconds truncated).
std::string FormatLocalDateTime(LocalDateTime time);

struct Notification {
  std::optional<std::int32_t> id;  // assigned by the service when first scheduled
  std::string title;
  std::string body;
  std::string subtitle;
  std::string group;
  std::optional<std::string> data;  // handed back when the user opens the game from it
  std::optional<std::int32_t> badgeNumber;
  std::optional<LocalDateTime> deliveryTime;
  std::string smallIcon;  // names of icon resources; empty for none
  std::string largeIcon;
  std::string channel;  // empty: the service's default channel
};

enum class Importance { None, Low, Default, High };
enum class LockScreenVisibility { Secret, Private, Public };

struct NotificationChannel {
  std::string id;
  std::string name;
  std::string description;
  Importance importance = Importance::Default;
  bool showsBadge = true;
  bool enableLights = false;
  bool enableVibration = false;
  bool canBypassDnd = false;
  LockScreenVisibility lockScreenVisibility = LockScreenVisibility::Public;
};

}  // namespace engine::native
