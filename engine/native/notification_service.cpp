/*
 * Keeps the delivery handlers of a notification back end and decides which back end gets built.
 * The factory and the launch data sit together in the state fetched by State(), so what has been
 * set there by the time CreateNotificationService runs decides what it makes.
 */
#include "engine/native/notification_service.h"

#include <algorithm>
#include <utility>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/native/desktop_notifications.h"

namespace engine::native {

namespace {

struct NotificationServiceState {
  NotificationServiceFactory factory;
  std::optional<std::string> launchData;
};

NotificationServiceState& State() {
  return CurrentState<NotificationServiceState>();
}

}  // namespace

int NotificationService::SubscribeDelivered(DeliveredHandler handler) {
  const int id = m_NextSubscription++;
  m_Delivered.emplace_back(id, std::move(handler));
  return id;
}

void NotificationService::UnsubscribeDelivered(int id) {
  // The id counter only grows, so at most one entry matches; an unknown id removes nothing.
  std::erase_if(m_Delivered, [id](const auto& entry) { return entry.first == id; });
}

void NotificationService::NotifyDelivered(const Notification& notification) const {
  // A copy, so that a handler may unsubscribe while it runs.
  const auto handlers = m_Delivered;
  // A handler unsubscribed during this pass is still called, and one added during it waits for the
  // next notification.
  for (const auto& [id, handler] : handlers) {
    handler(notification);
  }
}

void SetNotificationServiceFactory(NotificationServiceFactory factory) {
  State().factory = std::move(factory);
}

std::unique_ptr<NotificationService> CreateNotificationService() {
  // An empty std::function tests false, so a cleared factory falls through to the desktop.
  if (const NotificationServiceFactory& factory = State().factory) {
    return factory();
  }
  return std::make_unique<DesktopNotificationService>(
      std::filesystem::path(Application::persistentDataPath()) / kScheduledNotificationsFile,
      State().launchData);
}

void SetLaunchNotificationData(std::optional<std::string> data) {
  State().launchData = std::move(data);
}

const std::optional<std::string>& LaunchNotificationData() {
  return State().launchData;
}

}  // namespace engine::native
