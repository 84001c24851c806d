// NotificationService: the platform's local notifications. One channel set, notifications
// scheduled for a time, cancelled all at once, the notification that launched the
// application, and the event of a notification delivered while the application runs.
//
// CreateNotificationService makes the back end in use: the desktop one (desktop_notifications.h)
// unless a port installs a factory of its own (on Android, one over the system's notification
// manager, with SetNotificationServiceFactory at start). Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/result.h"
#include "engine/native/notification.h"

namespace engine::native {

class NotificationService {
 public:
  using DeliveredHandler = std::function<void(const Notification&)>;

  virtual ~NotificationService() = default;

  // Registers (or updates) a channel. The first channel registered becomes the default.
  virtual Status RegisterChannel(const NotificationChannel& channel) = 0;
  // The id of the default channel; empty before any registration.
  virtual std::string defaultChannel() const = 0;
  // A new, unscheduled notification with the service's defaults.
  virtual Notification CreateNotification() = 0;
  // Schedules `notification` for its delivery time (on the default channel when it names
  // none), assigning it an id if it has none yet; the id is kept when it has one.
  virtual Status Schedule(Notification& notification) = 0;
  // Cancels every scheduled notification that has not been delivered.
  virtual Status CancelAllScheduled() = 0;
  // The notification the user opened the application from, if any.
  virtual std::optional<Notification> launchNotification() const = 0;
  // Hooks for back ends that behave differently in the foreground and the background.
  virtual void OnForeground() {}
  virtual void OnBackground() {}

  // The delivered-notification event: handlers are called for notifications delivered while
  // the application runs. Subscribe returns an id for Unsubscribe.
  int SubscribeDelivered(DeliveredHandler handler);
  void UnsubscribeDelivered(int id);
  std::size_t deliveredSubscribers() const { return m_Delivered.size(); }

 protected:
  void NotifyDelivered(const Notification& notification) const;

 private:
  std::vector<std::pair<int, DeliveredHandler>> m_Delivered;
  int m_NextSubscription = 1;
};

using NotificationServiceFactory = std::function<std::unique_ptr<NotificationService>()>;

// Installs the factory CreateNotificationService uses; an empty one puts the desktop back
// end back.
void SetNotificationServiceFactory(NotificationServiceFactory factory);
std::unique_ptr<NotificationService> CreateNotificationService();

// The data of the notification this run was launched from (`morna run --launch-notification
// DATA`), for the desktop back end; nullopt for a run not launched from one.
void SetLaunchNotificationData(std::optional<std::string> data);
const std::optional<std::string>& LaunchNotificationData();

}  // namespace engine::native
