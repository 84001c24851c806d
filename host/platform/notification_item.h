// CNotificationItem: one pending notification as the scheduler keeps it and the
// pending-notification file stores it: the position and sub-position the scripts chose, and
// the notification record itself.
#pragma once

#include <string>

#include "engine/native/notification.h"

namespace host {

struct CNotificationItem {
  std::string Pos;
  std::string SubPos;
  engine::native::Notification Notification;
};

}  // namespace host
