/*
 * Keeps a list of pending notifications in step with the platform's notification service as the
 * game moves between foreground and background. Scripts reach the component through Instance, call
 * Init once, and then edit the list with AddNotification and DeleteNotification. Losing focus
 * schedules the entries that still lie ahead, writes them to the file and empties the list;
 * gaining focus cancels the schedule and refills the list from the file. m_InForeground keeps a
 * second background pass from running, and the instance and clock live in CurrentHostState.
 */
#include "host/platform/local_notification_sdk.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "engine/app/application.h"
#include "engine/base/ref.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "host/core/host_context.h"
#include "host/platform/analytics_sdks.h"

namespace host {

namespace {

using engine::native::LocalDateTime;
using engine::native::Notification;

struct LocalNotificationState {
  engine::Ref<CLocalNotificationSDK> instance;
  CLocalNotificationSDK::Clock clock;
};

LocalNotificationState& State() {
  return CurrentHostState<LocalNotificationState>();
}

// The one channel every notification goes to.
engine::native::NotificationChannel GameChannel() {
  engine::native::NotificationChannel channel;
  // The same constant is the group of every new notification in AddNotification, so changing it
  // alters both.
  channel.id = CLocalNotificationSDK::NotificationChannelName;
  channel.name = "Default Game Channel";
  channel.description = "Generic notifications";
  channel.importance = engine::native::Importance::High;
  channel.showsBadge = true;
  channel.enableLights = false;
  channel.enableVibration = true;
  channel.canBypassDnd = false;
  channel.lockScreenVisibility = engine::native::LockScreenVisibility::Public;
  return channel;
}

// 1970-01-01 08:00:00, the origin of the scripts' send times.
constexpr LocalDateTime kSendTimeOrigin{engine::native::kUnixEpochTicks +
                                        8 * 3600 * engine::native::kTicksPerSecond};

// For steps whose failure ends the operation at once; OnBackgrounding instead remembers its first
// failure and throws at the end.
void ThrowOnFailure(const engine::Status& status) {
  if (!status) {
    throw std::runtime_error(status.error());
  }
}

// The key is also stored as the notification's data, which is how GetLaunchType gets the parts
// back: "shop" and "3" give "shop_3".
std::string KeyOf(std::string_view pos, std::string_view subPos) {
  std::string key(pos);
  key += '_';
  key += subPos;
  return key;
}

}  // namespace

CLocalNotificationSDK* CLocalNotificationSDK::Instance() {
  LocalNotificationState& state = State();
  // A destroyed component is replaced here, and the new one starts uninitialized, so Init has to
  // be called on it again.
  if (!state.instance.alive()) {
    engine::SceneObject& go = engine::SceneObject::Create(std::string(kObjectName));
    engine::KeepAcrossScenes(go);
    state.instance = go.AddComponent<CLocalNotificationSDK>();
  }
  return state.instance.get();
}

void CLocalNotificationSDK::SetClock(Clock clock) {
  State().clock = std::move(clock);
}

LocalDateTime CLocalNotificationSDK::Now() {
  const Clock& clock = State().clock;
  return clock ? clock() : engine::native::LocalNow();
}

// Only pos is put in quotes: "2", "shop", "3" give
// mobile_notification;{"behaviour_type":2,"pos":"shop","sub_pos":3}.
std::string CLocalNotificationSDK::AnalyticsEventText(std::string_view behaviour,
                                                      std::string_view pos,
                                                      std::string_view subPos) {
  std::string text = "mobile_notification;{\"behaviour_type\":";
  text += behaviour;
  text += ",\"pos\":\"";
  text += pos;
  text += "\",\"sub_pos\":";
  text += subPos;
  text += "}";
  return text;
}

void CLocalNotificationSDK::Init() {
  if (m_Initialized) {
    throw std::logic_error(std::string(kAlreadyInitialized));
  }
  m_Initialized = true;
  m_NotificationItems.clear();
  m_Platform = engine::native::CreateNotificationService();
  ThrowOnFailure(m_Platform->RegisterChannel(GameChannel()));
  // The callback captures this, so OnDestroy has to end the subscription before the component goes
  // away.
  m_ReceivedSubscription = m_Platform->SubscribeDelivered(
      [this](const Notification& notification) { OnNotificationReceived(notification); });
  if (!m_Serializer) {
    m_Serializer.emplace(
        (std::filesystem::path(engine::Application::persistentDataPath()) / DefaultFilename)
            .string());
  }
  // Comes last because it needs both the service and the serializer made above: it cancels what an
  // earlier run scheduled and loads the file that run left.
  OnForegrounding();
}

void CLocalNotificationSDK::RequireInitialized() const {
  if (!m_Initialized) {
    throw std::logic_error(std::string(kNotInitialized));
  }
}

// The pointer goes into the vector, so it holds only until an entry is added or erased.
CNotificationItem* CLocalNotificationSDK::Find(std::string_view key) {
  auto it = std::find_if(m_NotificationItems.begin(), m_NotificationItems.end(),
                         [&](const Entry& e) { return e.first == key; });
  return it == m_NotificationItems.end() ? nullptr : &it->second;
}

void CLocalNotificationSDK::AddNotification(const std::string& pos, const std::string& subPos,
                                            const std::string& title, const std::string& body,
                                            std::int64_t sendTimeStamp) {
  RequireInitialized();
  // A sendTimeStamp of 3600 gives 1970-01-01 09:00:00. The conversion is checked before the list
  // is touched, so a time out of range leaves an existing entry as it was.
  engine::Result<LocalDateTime> deliveryTime =
      engine::native::AddSeconds(kSendTimeOrigin, static_cast<double>(sendTimeStamp));
  if (!deliveryTime) {
    throw std::invalid_argument("CLocalNotificationSDK.AddNotification: " + deliveryTime.error());
  }
  const std::string key = KeyOf(pos, subPos);
  // An existing entry keeps its place, badge number and group; only text, time and data are
  // replaced, so a key never gets a second entry.
  if (CNotificationItem* existing = Find(key)) {
    Notification& n = existing->Notification;
    n.data = key;
    n.title = title;
    n.body = body;
    n.deliveryTime = *deliveryTime;
    return;
  }
  Notification n = m_Platform->CreateNotification();
  n.title = title;
  n.body = body;
  n.smallIcon.clear();
  n.largeIcon.clear();
  n.badgeNumber = 1;
  n.group = NotificationChannelName;
  n.data = key;
  n.deliveryTime = *deliveryTime;
  m_NotificationItems.emplace_back(key, CNotificationItem{pos, subPos, std::move(n)});
}

void CLocalNotificationSDK::DeleteNotification(const std::string& pos, const std::string& subPos) {
  RequireInitialized();
  const std::string key = KeyOf(pos, subPos);
  // An unknown key removes nothing and is no error. The file catches up at the next background
  // pass, which rewrites it from the list.
  std::erase_if(m_NotificationItems, [&](const Entry& e) { return e.first == key; });
}

std::string CLocalNotificationSDK::GetLaunchType() {
  RequireInitialized();
  const std::optional<Notification> launch = m_Platform->launchNotification();
  if (!launch) {
    return "";
  }
  const std::string data = launch->data.value_or("");
  if (!data.empty()) {
    // The first two pieces between "_"; a missing piece is "".
    const std::size_t first = data.find('_');
    // "shop_3" gives "shop" and "3", and "shop_3_x" gives the same two since the second "_" ends
    // the sub-position. Without any "_" the whole text is the position and the sub-position stays
    // empty.
    const std::string pos = data.substr(0, first);
    std::string subPos;
    if (first != std::string::npos) {
      const std::size_t second = data.find('_', first + 1);
      subPos = data.substr(first + 1,
                           second == std::string::npos ? std::string::npos : second - first - 1);
    }
    DoVeltrixAnalyticsEvent("1", pos, subPos);
  }
  return data;
}

void CLocalNotificationSDK::OnExitGame() {
  if (m_Platform && m_Initialized) {
    OnBackgrounding();
  }
}

void CLocalNotificationSDK::OnFocusChanged(bool focused) {
  if (!m_Platform || !m_Initialized) {
    return;
  }
  if (focused) {
    OnForegrounding();
  } else {
    OnBackgrounding();
  }
}

void CLocalNotificationSDK::OnDestroy() {
  if (m_Platform) {
    // Must come before the reset, as the subscription is ended through the service itself.
    m_Platform->UnsubscribeDelivered(m_ReceivedSubscription);
    m_Platform.reset();
  }
  m_InForeground = false;
}

void CLocalNotificationSDK::DoVeltrixAnalyticsEvent(std::string_view behaviour,
                                                    std::string_view pos, std::string_view subPos) {
  CVeltrixAnalyticsSDK::CustomEvent(AnalyticsEventText(behaviour, pos, subPos));
}

void CLocalNotificationSDK::OnForegrounding() {
  m_InForeground = true;
  m_Platform->OnForeground();
  // The entries return to the list below and are scheduled anew on the next focus loss, so a
  // schedule left standing would fire them while the game runs and then double them.
  ThrowOnFailure(m_Platform->CancelAllScheduled());
  if (!m_Serializer) {
    return;
  }
  auto read = m_Serializer->Deserialize(*m_Platform);
  if (!read) {
    engine::log::Error("CLocalNotificationSDK Error : " + read.error() +
                       "; no pending notifications are restored");
    return;
  }
  if (!read->has_value()) {
    return;  // no file
  }
  const LocalDateTime now = Now();
  for (CNotificationItem& item : **read) {
    const auto& when = item.Notification.deliveryTime;
    // A time equal to now counts as come, the same boundary OnBackgrounding uses.
    if (when && *when <= now) {
      continue;  // its time has come while the game was away
    }
    std::string key = KeyOf(item.Pos, item.SubPos);
    if (Find(key) != nullptr) {
      continue;  // the copy in memory is the newer one
    }
    m_NotificationItems.emplace_back(std::move(key), std::move(item));
  }
}

void CLocalNotificationSDK::OnBackgrounding() {
  // Without this check, OnExitGame after a focus loss would run the pass again on the emptied list
  // and overwrite the saved file with no records.
  if (!m_InForeground) {
    return;
  }
  m_InForeground = false;
  m_Platform->OnBackground();
  // Read once, so the whole pass judges its entries against the same instant.
  const LocalDateTime now = Now();
  std::vector<CNotificationItem> saved;
  std::optional<std::string> firstFailure;
  for (Entry& entry : m_NotificationItems) {
    Notification& n = entry.second.Notification;
    if (n.deliveryTime && *n.deliveryTime <= now) {
      continue;
    }
    engine::log::Error("创建推送计划" + n.body);
    DoVeltrixAnalyticsEvent("2", entry.second.Pos, entry.second.SubPos);
    // A failure does not stop the loop; the first one is kept and the remaining entries still get
    // their turn.
    if (engine::Status scheduled = m_Platform->Schedule(n); !scheduled && !firstFailure) {
      firstFailure = scheduled.error();
    }
    // Saved even when scheduling failed, so the entry can return to the list and be tried again if
    // its time is still ahead.
    saved.push_back(entry.second);
  }
  if (m_Serializer) {
    if (engine::Status written = m_Serializer->Serialize(saved); !written && !firstFailure) {
      firstFailure = written.error();
    }
  }
  m_NotificationItems.clear();
  // Thrown only now, after the loop, the file write and the clearing of the list have run.
  if (firstFailure) {
    throw std::runtime_error(*firstFailure);
  }
}

void CLocalNotificationSDK::OnNotificationReceived(const Notification& notification) {
  (void)notification;  // delivered notifications are ignored while the game runs
}

}  // namespace host
