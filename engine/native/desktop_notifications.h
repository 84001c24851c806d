// The desktop back end of the notification service. A desktop shows no notifications: the
// scheduled ones are kept in a JSON file (by default W/notifications-scheduled.json, W being
// the writable storage folder), replaced atomically on every change, so a run and the tools
// around it can see what the game asked for. The launch notification is the one given with
// `--launch-notification DATA` (a notification whose data is DATA), or none.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/native/notification_service.h"

namespace engine::native {

inline constexpr std::string_view kScheduledNotificationsFile = "notifications-scheduled.json";

class DesktopNotificationService final : public NotificationService {
 public:
  // `scheduledFile` holds the scheduled notifications; `launchData` names the launch
  // notification's data.
  DesktopNotificationService(std::filesystem::path scheduledFile,
                             std::optional<std::string> launchData);

  Status RegisterChannel(const NotificationChannel& channel) override;
  std::string defaultChannel() const override;
  Notification CreateNotification() override;
  Status Schedule(Notification& notification) override;
  Status CancelAllScheduled() override;
  std::optional<Notification> launchNotification() const override;

  const std::vector<NotificationChannel>& channels() const { return m_Channels; }
  // What the file holds now (read afresh); a file that cannot be read counts as none.
  std::vector<Notification> scheduled() const;
  const std::filesystem::path& scheduledFile() const { return m_File; }

 private:
  Result<std::vector<Notification>> Load() const;
  Status Store(const std::vector<Notification>& notifications) const;

  std::filesystem::path m_File;
  std::optional<std::string> m_LaunchData;
  std::vector<NotificationChannel> m_Channels;
};

}  // namespace engine::native
