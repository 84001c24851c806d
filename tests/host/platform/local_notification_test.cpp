// The local-notification scheduler over the desktop notification service: the pending set in
// memory, scheduling and saving on losing focus, restoring on gaining it (also across runs),
// the launch notification, and the analytics texts.
#include "host/platform/local_notification_sdk.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/native/desktop_notifications.h"
#include "engine/native/java_bridge.h"
#include "fake_java.h"
#include "host/core/host_context.h"
#include "host/platform/notification_serializer.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using engine::native::LocalDateTime;
using ::testing::ElementsAre;

// Times here are counted in ticks, so a span in seconds has to be multiplied by this before it is
// added to one.
constexpr std::int64_t kSecond = engine::native::kTicksPerSecond;
// 2024-01-01 00:00:00 as a wall-clock time, and the script send time that means it: seconds
// from 1970-01-01 08:00:00.
constexpr std::int64_t kNewYear = 638396640000000000;
// 1704067200 is the Unix time of 2024-01-01T00:00:00Z. Taking off 28800 seconds gives 1704038400,
// which the scheduler's 08:00 starting point turns back into midnight.
constexpr std::int64_t kNewYearSendTime = 1704067200 - 8 * 3600;

// One run: its own contexts over a storage folder that outlives it.
struct GameRun {
  // The body runs after the members are built, so the path, the Java back end and the launch data
  // are set with this run's contexts already in place.
  explicit GameRun(const std::filesystem::path& storage,
                   std::optional<std::string> launch = std::nullopt) {
    engine::Application::setPersistentDataPath(storage.string());
    engine::native::SetJavaBackend(java);
    engine::native::SetLaunchNotificationData(std::move(launch));
    // The lambda reads now through this, so a test moves time by assigning now. A copied or moved
    // GameRun would leave the clock reading the old object.
    CLocalNotificationSDK::SetClock([this] { return LocalDateTime{now}; });
    engine::Runtime::Step(0.02);
  }

  CLocalNotificationSDK& sdk() { return *CLocalNotificationSDK::Instance(); }
  // The analytics events sent, in order.
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& call : java->calls) {
      if (call.method == "VeltrixCustomEvent") {
        out.push_back(call.arg.value_or("<none>"));
      }
    }
    return out;
  }
  // Opens a separate service on the same file, so what it returns has come through the disk and
  // not from the memory of the service the scheduler uses.
  std::vector<engine::native::Notification> scheduled() const {
    const std::filesystem::path storage(engine::Application::persistentDataPath());
    return engine::native::DesktopNotificationService(
               storage / engine::native::kScheduledNotificationsFile, std::nullopt)
        .scheduled();
  }

  std::shared_ptr<testing::FakeJava> java = std::make_shared<testing::FakeJava>();
  std::int64_t now = kNewYear - 3600 * kSecond;  // an hour before new year
  // Declared after java and now, so both outlive the contexts and can still be used during
  // teardown.
  engine::Context context;
  HostContext hostContext;
};

class LocalNotificationTest : public ::testing::Test {
 protected:
  morna_test::LogCapture m_Log;
  // Belongs to the fixture and not to a GameRun, so two runs inside one test can share the same
  // storage folder.
  morna_test::ScratchDir m_Dir;
};

TEST_F(LocalNotificationTest, OperationsBeforeInitAndASecondInitFail) {
  GameRun run(m_Dir.path());
  CLocalNotificationSDK& sdk = run.sdk();
  EXPECT_EQ(sdk.sceneObject().name(), "~CLocalNotificationSDK");
  EXPECT_EQ(CLocalNotificationSDK::Instance(), &sdk);
  // The inner handler checks the message and throws again, so that EXPECT_THROW still sees the
  // exception and can check its type.
  EXPECT_THROW(
      try { sdk.AddNotification("a", "1", "t", "b", 0); } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Must call Initialize() first.");
        throw;
      },
      std::logic_error);
  EXPECT_THROW(sdk.DeleteNotification("a", "1"), std::logic_error);
  EXPECT_THROW(sdk.GetLaunchType(), std::logic_error);
  sdk.OnExitGame();  // nothing to do before Init
  sdk.Init();
  EXPECT_TRUE(sdk.inForeground());
  try {
    sdk.Init();
    ADD_FAILURE() << "a second Init is refused";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(), "NotificationsManager already initialized.");
  }
}

TEST_F(LocalNotificationTest, AddUpdatesByKeyAndTheKeyIsAmbiguous) {
  GameRun run(m_Dir.path());
  CLocalNotificationSDK& sdk = run.sdk();
  sdk.Init();
  sdk.AddNotification("A", "1", "first", "body 1", kNewYearSendTime);
  // A_1 is already pending, so this changes that item in place. The four adds therefore leave two
  // items, A_1 and a_b_c, in the order in which their keys were first added.
  sdk.AddNotification("A", "1", "second", "body 2", kNewYearSendTime + 60);
  sdk.AddNotification("a_b", "c", "one", "x", kNewYearSendTime);
  sdk.AddNotification("a", "b_c", "two", "y", kNewYearSendTime);
  // Deleting an unknown key is no error and changes nothing.
  sdk.DeleteNotification("nobody", "0");
  ASSERT_EQ(sdk.items().size(), 2u);

  const auto& [key, item] = sdk.items()[0];
  EXPECT_EQ(key, "A_1");
  EXPECT_EQ(item.Notification.title, "second");
  EXPECT_EQ(item.Notification.body, "body 2");
  EXPECT_EQ(item.Notification.deliveryTime, LocalDateTime{kNewYear + 60 * kSecond});
  EXPECT_EQ(item.Notification.badgeNumber, 1);
  EXPECT_EQ(item.Notification.group, "Veltrix_KVRN");
  EXPECT_EQ(item.Notification.data, "A_1");

  // a_b + c and a + b_c share the key a_b_c: the second add updated the first item.
  const auto& [sharedKey, shared] = sdk.items()[1];
  EXPECT_EQ(sharedKey, "a_b_c");
  // Pos and SubPos stay as the first add gave them, a_b and c, although the title now comes from
  // the add with a and b_c.
  EXPECT_EQ(shared.Pos, "a_b");
  EXPECT_EQ(shared.SubPos, "c");
  EXPECT_EQ(shared.Notification.title, "two");

  sdk.DeleteNotification("A", "1");
  EXPECT_EQ(sdk.items().size(), 1u);
  // 10^15 seconds at 10^7 ticks each is 10^22, more than 64 bits can hold, so the time has to be
  // refused and not wrapped round to some other date.
  EXPECT_THROW(sdk.AddNotification("far", "1", "t", "b", 1'000'000'000'000'000),
               std::invalid_argument);
}

TEST_F(LocalNotificationTest, SendTimesCountFromEightOClockOnNewYear1970) {
  // Unix seconds are read as if the device were at UTC+8: 2024-01-01T00:00:00Z becomes 08:00.
  GameRun run(m_Dir.path());
  run.sdk().Init();
  run.sdk().AddNotification("p", "1", "t", "b", 1704067200);
  EXPECT_EQ(
      engine::native::FormatLocalDateTime(*run.sdk().items()[0].second.Notification.deliveryTime),
      "2024-01-01T08:00:00");
}

TEST_F(LocalNotificationTest, LosingFocusSchedulesWhatLiesAheadAndGainingItRestores) {
  GameRun run(m_Dir.path());
  CLocalNotificationSDK& sdk = run.sdk();
  sdk.Init();
  // The clock stands one hour before new year. The castle is due in one hour, the mine was due one
  // hour ago and the farm is due in three hours.
  sdk.AddNotification("castle", "3", "Castle", "your castle is ready", kNewYearSendTime);
  sdk.AddNotification("mine", "1", "Mine", "gone already", kNewYearSendTime - 7200);
  sdk.AddNotification("farm", "2", "Farm", "later still", kNewYearSendTime + 7200);

  engine::Runtime::SetFocus(false);
  EXPECT_FALSE(sdk.inForeground());
  // The whole set leaves memory, the overdue mine included, but just the two items still ahead are
  // scheduled and reported.
  EXPECT_TRUE(sdk.items().empty());
  EXPECT_TRUE(m_Log->Contains("创建推送计划your castle is ready"));
  EXPECT_FALSE(m_Log->Contains("创建推送计划gone already"));
  // behaviour_type is 2 for a scheduled notification and 1 for one that launched the game. pos is
  // quoted in the text, sub_pos is not.
  EXPECT_THAT(
      run.events(),
      ElementsAre("mobile_notification;{\"behaviour_type\":2,\"pos\":\"castle\",\"sub_pos\":3}",
                  "mobile_notification;{\"behaviour_type\":2,\"pos\":\"farm\",\"sub_pos\":2}"));
  const auto scheduled = run.scheduled();
  ASSERT_EQ(scheduled.size(), 2u);
  EXPECT_EQ(scheduled[0].title, "Castle");
  EXPECT_EQ(scheduled[0].channel, "Veltrix_KVRN");
  // The items were added without ids, so these were given out during scheduling. Both must be
  // present before they are dereferenced, and they must differ, or one notification could not be
  // told from the other.
  ASSERT_TRUE(scheduled[0].id && scheduled[1].id);
  EXPECT_NE(*scheduled[0].id, *scheduled[1].id);

  sdk.OnExitGame();  // a second backgrounding does nothing
  EXPECT_EQ(run.events().size(), 2u);

  // Back after new year: the castle's time has come, the farm's has not.
  run.now = kNewYear + 60 * kSecond;
  // The clock is now 60 seconds past new year: the castle's time is over and it is dropped, while
  // the farm is still 7140 seconds ahead and comes back.
  engine::Runtime::SetFocus(true);
  EXPECT_TRUE(sdk.inForeground());
  EXPECT_TRUE(run.scheduled().empty()) << "gaining focus cancels everything scheduled";
  ASSERT_EQ(sdk.items().size(), 1u);
  EXPECT_EQ(sdk.items()[0].first, "farm_2");
  // The id given at scheduling came back with it and is used again.
  EXPECT_EQ(sdk.items()[0].second.Notification.id, scheduled[1].id);
  engine::Runtime::SetFocus(false);
  // A new id here would mean that the restored one had been ignored when the farm was scheduled
  // again.
  EXPECT_EQ(run.scheduled().at(0).id, scheduled[1].id);
}

TEST_F(LocalNotificationTest, ARunThatLostFocusGetsItsNotificationsBackInTheNextRun) {
  {
    // The block ends the first run together with its contexts, so whatever the second run knows
    // must have come from the files in m_Dir.
    GameRun first(m_Dir.path());
    first.sdk().Init();
    first.sdk().AddNotification("castle", "3", "Castle", "ready", kNewYearSendTime);
    // Losing focus is what writes the pending set to the file.
    engine::Runtime::SetFocus(false);
  }
  EXPECT_TRUE(std::filesystem::exists(m_Dir / "notifications.bin"));
  GameRun second(m_Dir.path());
  second.sdk().Init();
  ASSERT_EQ(second.sdk().items().size(), 1u);
  EXPECT_EQ(second.sdk().items()[0].second.Notification.body, "ready");
  // Init also cancels what the earlier run had scheduled, so an item is either pending in memory
  // or scheduled on the device, not both.
  EXPECT_TRUE(second.scheduled().empty());
}

TEST_F(LocalNotificationTest, BackgroundingWithNothingPendingWritesAnEmptyFile) {
  GameRun run(m_Dir.path());
  run.sdk().Init();
  run.sdk().OnExitGame();
  std::ifstream in(m_Dir / "notifications.bin", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // One version byte and a four-byte count of zero. The explicit length 5 is needed because the
  // literal contains zero bytes; without it the string would end after the first byte.
  EXPECT_EQ(bytes, std::string("\x01\x00\x00\x00\x00", 5));
}

TEST_F(LocalNotificationTest, AnUnreadableFileIsOneErrorAndNothingPending) {
  {
    std::ofstream out(m_Dir / "notifications.bin", std::ios::binary);
    // Read as a signed 32-bit number, the four FF bytes are -1. The length is given here as well,
    // to match the way the file is written byte by byte.
    out << std::string("\x01\xff\xff\xff\xff", 5);  // a negative count
  }
  GameRun run(m_Dir.path());
  run.sdk().Init();
  EXPECT_TRUE(run.sdk().initialized());
  EXPECT_TRUE(run.sdk().items().empty());
  // The failure goes to the log once and Init still completes, so a damaged file costs the saved
  // notifications but leaves the scheduler usable.
  EXPECT_EQ(m_Log.Count("CLocalNotificationSDK Error :"), 1u);
  EXPECT_TRUE(m_Log->Contains("negative"));
}

TEST_F(LocalNotificationTest, ASecondForegroundingKeepsTheCopyInMemory) {
  GameRun run(m_Dir.path());
  CLocalNotificationSDK& sdk = run.sdk();
  sdk.Init();
  sdk.AddNotification("A", "1", "old", "b", kNewYearSendTime);
  // Writes "old" to the file. The next call reads it back, and the two adds after that change the
  // set in memory alone.
  sdk.OnExitGame();
  sdk.OnFocusChanged(true);
  sdk.AddNotification("A", "1", "new", "b", kNewYearSendTime);
  sdk.AddNotification("B", "1", "other", "b", kNewYearSendTime);
  // Reading the file again here would bring "old" back over "new", or lose B, which was never
  // saved.
  sdk.OnFocusChanged(true);  // no loss of focus in between: the file still holds "old"
  ASSERT_EQ(sdk.items().size(), 2u);
  EXPECT_EQ(sdk.items()[0].second.Notification.title, "new");
}

TEST_F(LocalNotificationTest, TheLaunchNotificationIsReportedEachTimeItIsAskedFor) {
  {
    GameRun run(m_Dir.path(), "castle_3");
    run.sdk().Init();
    // Asking does not use up the launch data: the second call returns the same text and sends the
    // same event again.
    EXPECT_EQ(run.sdk().GetLaunchType(), "castle_3");
    EXPECT_EQ(run.sdk().GetLaunchType(), "castle_3");
    const std::string opened =
        "mobile_notification;{\"behaviour_type\":1,\"pos\":\"castle\",\"sub_pos\":3}";
    EXPECT_THAT(run.events(), ElementsAre(opened, opened));
  }
  {
    // The key is split at its underscores and the first two parts are reported, so a_b_c gives a
    // and b, and the c is lost. The returned text is still the whole key.
    GameRun run(m_Dir.path(), "a_b_c");
    run.sdk().Init();
    EXPECT_EQ(run.sdk().GetLaunchType(), "a_b_c");
    EXPECT_THAT(
        run.events(),
        ElementsAre("mobile_notification;{\"behaviour_type\":1,\"pos\":\"a\",\"sub_pos\":b}"));
  }
  {
    // Without launch data the answer is an empty string, and no event is sent.
    GameRun run(m_Dir.path());
    run.sdk().Init();
    EXPECT_EQ(run.sdk().GetLaunchType(), "");
    EXPECT_TRUE(run.events().empty());
  }
  // The text is assembled the same way whatever the values are.
  EXPECT_EQ(CLocalNotificationSDK::AnalyticsEventText("2", "x\"y", "not a number"),
            "mobile_notification;{\"behaviour_type\":2,\"pos\":\"x\"y\",\"sub_pos\":not a number}");
}

}  // namespace
}  // namespace host
