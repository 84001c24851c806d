/*
 * Does the date arithmetic for notification times, in 100-nanosecond ticks of local wall-clock
 * time. LocalNow makes such a time, AddSeconds moves it within the allowed range, and
 * FormatLocalDateTime splits it into days and seconds and has CivilFromDays turn the days into a
 * date.
 */
#include "engine/native/notification.h"

#include <chrono>
#include <cmath>
#include <ctime>

#include <fmt/format.h>

namespace engine::native {

namespace {

constexpr std::int64_t kTicksPerMillisecond = 10'000;
constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

// Days since 1970-01-01 to a civil date (proleptic Gregorian), and back.
void CivilFromDays(std::int64_t days, std::int64_t& y, unsigned& m, unsigned& d) {
  // Shifts the origin to 0000-03-01, so a leap day falls at the end of a counted year. Day 0
  // becomes 719468: era 4, day 135080 of it, year 369, day 306, which comes out as 1970-01-01.
  days += 719468;
  // An era is 400 years, or 146097 days. The subtraction makes the division round down for
  // negative days.
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const auto doe = static_cast<unsigned>(days - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2 ? 1 : 0);
}

}  // namespace

Result<LocalDateTime> AddSeconds(LocalDateTime base, double seconds) {
  // Whole milliseconds, rounded half away from zero, as the platform's date type adds them.
  const double millis = seconds * 1000.0 + (seconds >= 0 ? 0.5 : -0.5);
  const double limit = static_cast<double>(kMaxTicks / kTicksPerMillisecond);
  // Must precede the cast, which is undefined for NaN or values beyond int64. The limit also keeps
  // the sum below from overflowing for a base in range.
  if (!std::isfinite(millis) || millis <= -limit || millis >= limit) {
    return Fail(fmt::format("the time {} s is out of range", seconds));
  }
  // The cast truncates and so completes the rounding: 1.2344 s is 1234.9 after the added half,
  // hence 1234 ms.
  const std::int64_t ticks = base.ticks + static_cast<std::int64_t>(millis) * kTicksPerMillisecond;
  if (ticks < 0 || ticks > kMaxTicks) {
    return Fail(fmt::format("the time {} s is out of range", seconds));
  }
  return LocalDateTime{ticks};
}

LocalDateTime LocalNow() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The zone's offset at this moment, added to the UTC instant, gives the wall clock.
  const auto utcTicks = duration_cast<microseconds>(now.time_since_epoch()).count() * 10;
  return LocalDateTime{kUnixEpochTicks + utcTicks +
                       static_cast<std::int64_t>(local.tm_gmtoff) * kTicksPerSecond};
}

std::string FormatLocalDateTime(LocalDateTime time) {
  const std::int64_t sinceEpoch = time.ticks - kUnixEpochTicks;
  std::int64_t days = sinceEpoch / kTicksPerDay;
  std::int64_t rest = sinceEpoch % kTicksPerDay;
  // Division truncates toward zero, so times before 1970 need a borrow: one tick before the epoch
  // becomes day -1 and formats as 1969-12-31T23:59:59.
  if (rest < 0) {
    rest += kTicksPerDay;
    --days;
  }
  std::int64_t year = 0;
  unsigned month = 0, day = 0;
  CivilFromDays(days, year, month, day);
  const std::int64_t secondsOfDay = rest / kTicksPerSecond;
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}", year, month, day, secondsOfDay / 3600,
                     secondsOfDay / 60 % 60, secondsOfDay % 60);
}

}  // namespace engine::native
