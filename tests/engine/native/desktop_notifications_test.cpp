// The desktop notification service: channels, scheduling into W/notifications-scheduled.json
// (ids assigned once and kept), cancelling, the launch notification, and the date arithmetic
// the scheduler relies on.
#include "engine/native/desktop_notifications.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/app/application.h"
#include "engine/files/read_file.h"
#include "tests/support/context_fixture.h"
#include "tests/support/scratch_dir.h"

namespace engine::native {
namespace {

// Counted in ticks of 100 nanoseconds from the start of year 1; it is the same instant as
// 1704067200 seconds after the Unix epoch, as the table in the last test shows.
constexpr std::int64_t kNewYear2024 = 638396640000000000;

// Sets only the id, which is enough for RegisterChannel to accept the channel; the other fields
// keep their defaults.
NotificationChannel Channel(std::string id) {
  NotificationChannel channel;
  channel.id = std::move(id);
  return channel;
}

class DesktopNotificationsTest : public morna_test::EngineTest {
 protected:
  // A new fixture object is made for each test, so files and ids written by one test do not reach
  // the next.
  morna_test::ScratchDir m_Dir;
};

TEST_F(DesktopNotificationsTest, ScheduledNotificationsAreKeptInTheStorageFile) {
  Application::setPersistentDataPath(m_Dir.path().string());
  std::unique_ptr<NotificationService> service = CreateNotificationService();
  // The cast gives access to scheduledFile() and scheduled(), which are called on the concrete
  // type. The check after it must be fatal because the pointer is then dereferenced.
  auto* desktop = dynamic_cast<DesktopNotificationService*>(service.get());
  ASSERT_NE(desktop, nullptr);
  EXPECT_EQ(desktop->scheduledFile(), m_Dir / "notifications-scheduled.json");
  EXPECT_FALSE(service->launchNotification().has_value());

  Notification n = service->CreateNotification();
  n.title = "Castle";
  n.data = "castle_3";
  n.deliveryTime = LocalDateTime{kNewYear2024};
  // Without a registered channel there is no default to fall back on, so the call fails. The same
  // notification is accepted further down once channels exist.
  EXPECT_FALSE(service->Schedule(n).ok()) << "no channel yet";

  ASSERT_TRUE(service->RegisterChannel(Channel("game")).ok());
  ASSERT_TRUE(service->RegisterChannel(Channel("other")).ok());
  // The first channel registered becomes the default and a later one does not replace it. The
  // notification names no channel, so it ends up under "game".
  EXPECT_EQ(service->defaultChannel(), "game");
  ASSERT_TRUE(service->Schedule(n).ok());
  // Schedule writes the assigned id back into the caller's notification.
  EXPECT_EQ(n.id, 1);
  Notification second = n;
  // The copy carries id 1. Without the reset it would replace the first notification and not be
  // added beside it.
  second.id.reset();
  ASSERT_TRUE(service->Schedule(second).ok());
  EXPECT_EQ(second.id, 2);
  n.title = "Castle again";
  ASSERT_TRUE(service->Schedule(n).ok());  // the same id replaces the first

  const auto scheduled = desktop->scheduled();
  ASSERT_EQ(scheduled.size(), 2u);
  // The replaced entry moves to the end: id 2 now comes first and id 1 second.
  EXPECT_EQ(scheduled[1].title, "Castle again");
  EXPECT_EQ(scheduled[1].channel, "game");
  EXPECT_EQ(scheduled[1].data, "castle_3");
  EXPECT_EQ(scheduled[1].deliveryTime, LocalDateTime{kNewYear2024});
  const auto text = ReadWholeFile(desktop->scheduledFile());
  ASSERT_TRUE(text.ok());
  EXPECT_NE(text->find("\"deliveryTime\": \"2024-01-01T00:00:00\""), std::string::npos) << *text;

  ASSERT_TRUE(service->CancelAllScheduled().ok());
  EXPECT_TRUE(desktop->scheduled().empty());
}

TEST_F(DesktopNotificationsTest, TheLaunchNotificationCarriesTheGivenData) {
  Application::setPersistentDataPath(m_Dir.path().string());
  // Set before the service is created, which then reports it as its launch notification.
  SetLaunchNotificationData("castle_3");
  const auto launch = CreateNotificationService()->launchNotification();
  ASSERT_TRUE(launch.has_value());
  EXPECT_EQ(launch->data, "castle_3");

  // A broken file is a failure to schedule, not a crash, and is left for a person to see.
  {
    DesktopNotificationService service(m_Dir / "broken.json", std::nullopt);
    // With a channel registered, the failure below can only come from the file.
    ASSERT_TRUE(service.RegisterChannel(Channel("game")).ok());
    // Written after the service is built, so the failure shows that the file is read when
    // scheduling and not just at construction.
    FILE* f = std::fopen((m_Dir / "broken.json").c_str(), "w");
    std::fputs("{not json", f);
    std::fclose(f);
    Notification n;
    EXPECT_FALSE(service.Schedule(n).ok());
    EXPECT_TRUE(service.scheduled().empty());
  }
}

TEST(LocalDateTimeTest, SecondsAreAddedToTheMillisecondAndStayInRange) {
  const LocalDateTime epoch{kUnixEpochTicks};
  struct Case {
    double seconds;
    std::optional<std::int64_t> ticks;
  };
  // Seconds are rounded to whole milliseconds, halves away from zero: 0.0004 s adds nothing, while
  // 0.0005 s adds 1 ms, which is 10,000 ticks. Tick 0 is the earliest valid time, so one second
  // before it is refused. 1e300 and NaN have to be caught before the conversion to an integer,
  // which is undefined for them.
  const Case cases[] = {
      {1704067200, kNewYear2024},
      {0.0004, kUnixEpochTicks},
      {0.0005, kUnixEpochTicks + 10'000},
      {-0.0005, kUnixEpochTicks - 10'000},
      {-62135596800.0, 0},
      {-62135596801.0, std::nullopt},
      {1e300, std::nullopt},
      {std::numeric_limits<double>::quiet_NaN(), std::nullopt},
  };
  for (const Case& c : cases) {
    const auto got = AddSeconds(epoch, c.seconds);
    // An empty expectation means that the addition must fail.
    if (c.ticks) {
      ASSERT_TRUE(got.ok()) << c.seconds;
      EXPECT_EQ(got->ticks, *c.ticks) << c.seconds;
    } else {
      EXPECT_FALSE(got.ok()) << c.seconds;
    }
  }
  // The extra 5 ticks are half a microsecond and are dropped from the text.
  EXPECT_EQ(FormatLocalDateTime(LocalDateTime{kNewYear2024 + 8 * 3600 * kTicksPerSecond + 5}),
            "2024-01-01T08:00:00");
  EXPECT_EQ(FormatLocalDateTime(LocalDateTime{0}), "0001-01-01T00:00:00");
  // The device's clock reads within a day of UTC.
  const std::int64_t utcNow =
      kUnixEpochTicks + static_cast<std::int64_t>(std::time(nullptr)) * kTicksPerSecond;
  // UTC offsets are shorter than a day, so this holds in any time zone and still catches a wrong
  // epoch or unit.
  EXPECT_LT(std::llabs(LocalNow().ticks - utcNow), 86400 * kTicksPerSecond);
}

}  // namespace
}  // namespace engine::native
