// CLocalNotificationSDK: the scripts' pending local notifications, each under the key
// "POS_SUBPOS". In the foreground they live only in memory and nothing is scheduled; losing
// focus (or OnExitGame) schedules every one whose time lies ahead with the platform's
// notification service and saves them to "notifications.bin" in the writable storage folder;
// gaining focus cancels everything scheduled and reads the file back, dropping items whose
// time has come. Scheduling and launching from a notification are reported to analytics.
//
// Delivery times are wall-clock times read as the device's local time: a script's
// sendTimeStamp counts seconds from 1970-01-01 08:00:00, so Unix seconds fire at that instant
// only on a device whose zone is UTC+8.
//
// Gaining focus twice without losing it in between keeps the in-memory copy of a key that the
// file also holds. A pending-notification file that cannot be read is one error line and
// counts as no pending notifications; Init goes on.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/base/component.h"
#include "engine/native/notification_service.h"
#include "host/platform/notification_item.h"
#include "host/platform/notification_serializer.h"

namespace host {

class CLocalNotificationSDK final : public engine::Component {
 public:
  static constexpr std::string_view kObjectName = "~CLocalNotificationSDK";
  static constexpr std::string_view DefaultFilename = "notifications.bin";
  static constexpr std::string_view NotificationChannelName = "Veltrix_KVRN";
  static constexpr std::string_view kNotInitialized = "Must call Initialize() first.";
  static constexpr std::string_view kAlreadyInitialized =
      "NotificationsManager already initialized.";

  using Clock = std::function<engine::native::LocalDateTime()>;
  using Entry = std::pair<std::string, CNotificationItem>;

  // The single scheduler, made on first use on its own object kept across scene changes.
  static CLocalNotificationSDK* Instance();
  // The device's local time the scheduler compares delivery times with (tests set their own;
  // an empty one goes back to the device's).
  static void SetClock(Clock clock);

  // Throws std::logic_error with kAlreadyInitialized the second time. Failures of the
  // notification service reach the caller as std::runtime_error with the service's text.
  void Init();
  // Add or update the pending notification of (pos, subPos); nothing is scheduled yet.
  // Throws std::logic_error with kNotInitialized before Init, std::invalid_argument for a
  // time out of the date range.
  void AddNotification(const std::string& pos, const std::string& subPos, const std::string& title,
                       const std::string& body, std::int64_t sendTimeStamp);
  void DeleteNotification(const std::string& pos, const std::string& subPos);
  // The data of the notification that launched the game, or ""; reports the launch to
  // analytics (every call).
  std::string GetLaunchType();
  // As losing focus.
  void OnExitGame();

  void OnFocusChanged(bool focused) override;
  void OnDestroy() override;

  bool initialized() const { return m_Initialized; }
  bool inForeground() const { return m_InForeground; }
  // The pending set in memory, in the order keys were added.
  const std::vector<Entry>& items() const { return m_NotificationItems; }
  engine::native::NotificationService* platform() const { return m_Platform.get(); }

  // "mobile_notification;{"behaviour_type":B,"pos":"P","sub_pos":S}", the values as given.
  static std::string AnalyticsEventText(std::string_view behaviour, std::string_view pos,
                                        std::string_view subPos);

 private:
  void RequireInitialized() const;
  void DoVeltrixAnalyticsEvent(std::string_view behaviour, std::string_view pos,
                               std::string_view subPos);
  void OnForegrounding();
  void OnBackgrounding();
  void OnNotificationReceived(const engine::native::Notification& notification);
  CNotificationItem* Find(std::string_view key);
  static engine::native::LocalDateTime Now();

  std::vector<Entry> m_NotificationItems;
  std::unique_ptr<engine::native::NotificationService> m_Platform;
  std::optional<CNotificationSerializer> m_Serializer;
  int m_ReceivedSubscription = 0;
  bool m_Initialized = false;
  bool m_InForeground = true;
};

}  // namespace host
