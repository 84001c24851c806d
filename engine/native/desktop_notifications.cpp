/*
 * Keeps scheduled notifications in one JSON file and the registered channels in memory. Schedule
 * reads the whole list, changes it and writes it all back through Store, and scheduled() reads the
 * file again, so no copy of the list is held between calls. At least one channel must be
 * registered before Schedule succeeds. ToJson and FromJson are the two sides of the file format,
 * and their key names must stay in step.
 */
#include "engine/native/desktop_notifications.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <system_error>
#include <utility>

#include "engine/common/text.h"
#include "engine/files/atomic_file.h"
#include "engine/files/read_file.h"

namespace engine::native {

namespace {

using Json = nlohmann::ordered_json;

Json ToJson(const Notification& n) {
  Json j;
  j["id"] = n.id ? Json(*n.id) : Json(nullptr);
  j["channel"] = n.channel;
  j["title"] = n.title;
  j["body"] = n.body;
  j["subtitle"] = n.subtitle;
  j["group"] = n.group;
  j["data"] = n.data ? Json(*n.data) : Json(nullptr);
  j["badge"] = n.badgeNumber ? Json(*n.badgeNumber) : Json(nullptr);
  // The formatted time is for people reading the file. FromJson restores the time from
  // deliveryTicks alone, because the text drops fractions of a second.
  j["deliveryTime"] = n.deliveryTime ? Json(FormatLocalDateTime(*n.deliveryTime)) : Json(nullptr);
  j["deliveryTicks"] = n.deliveryTime ? Json(n.deliveryTime->ticks) : Json(nullptr);
  return j;
}

// A missing key and an explicit null both mean no value. A value of an incompatible type makes get
// throw, which Load turns into a failure.
template <class T>
std::optional<T> OptionalField(const Json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) {
    return std::nullopt;
  }
  return it->get<T>();
}

Notification FromJson(const Json& j) {
  Notification n;
  n.id = OptionalField<std::int32_t>(j, "id");
  // The default covers a missing key only; a null here throws, unlike in the optional fields.
  n.channel = j.value("channel", "");
  n.title = j.value("title", "");
  n.body = j.value("body", "");
  n.subtitle = j.value("subtitle", "");
  n.group = j.value("group", "");
  n.data = OptionalField<std::string>(j, "data");
  n.badgeNumber = OptionalField<std::int32_t>(j, "badge");
  if (auto ticks = OptionalField<std::int64_t>(j, "deliveryTicks")) {
    n.deliveryTime = LocalDateTime{*ticks};
  }
  return n;
}

}  // namespace

DesktopNotificationService::DesktopNotificationService(std::filesystem::path scheduledFile,
                                                       std::optional<std::string> launchData)
    : m_File(std::move(scheduledFile)), m_LaunchData(std::move(launchData)) {}

Status DesktopNotificationService::RegisterChannel(const NotificationChannel& channel) {
  if (channel.id.empty()) {
    return Fail("a notification channel needs an id");
  }
  auto it = std::find_if(m_Channels.begin(), m_Channels.end(),
                         [&](const NotificationChannel& c) { return c.id == channel.id; });
  // Replacing in place keeps the channel's position, so updating the first channel does not change
  // which one is the default.
  if (it != m_Channels.end()) {
    *it = channel;
  } else {
    m_Channels.push_back(channel);
  }
  return Ok();
}

std::string DesktopNotificationService::defaultChannel() const {
  return m_Channels.empty() ? std::string() : m_Channels.front().id;
}

Notification DesktopNotificationService::CreateNotification() {
  return Notification{};
}

Status DesktopNotificationService::Schedule(Notification& notification) {
  // Checked first, so a refused call touches neither the file nor the caller's notification.
  if (m_Channels.empty()) {
    return Fail("no notification channel is registered");
  }
  Result<std::vector<Notification>> loaded = Load();
  if (!loaded) {
    return loaded.failure();
  }
  std::vector<Notification> scheduled = std::move(*loaded);
  if (!notification.id) {
    // Takes one past the highest stored id, and at least 1: stored ids 3 and 7 give 8, an empty
    // list gives 1.
    std::int32_t next = 1;
    for (const Notification& n : scheduled) {
      if (n.id && *n.id >= next) {
        next = *n.id + 1;
      }
    }
    // The id goes back through the reference, so scheduling the same object again replaces its
    // entry instead of adding another.
    notification.id = next;
  }
  // The default channel is filled in on the copy only. The caller's channel stays empty and
  // follows whatever default holds at its next Schedule.
  Notification stored = notification;
  if (stored.channel.empty()) {
    stored.channel = defaultChannel();
  }
  // Scheduling an id again replaces the earlier one, as the system does.
  std::erase_if(scheduled, [&](const Notification& n) { return n.id == stored.id; });
  scheduled.push_back(std::move(stored));
  return Store(scheduled);
}

Status DesktopNotificationService::CancelAllScheduled() {
  std::error_code ec;
  if (!std::filesystem::exists(m_File, ec)) {
    return Ok();
  }
  return Store({});
}

std::optional<Notification> DesktopNotificationService::launchNotification() const {
  if (!m_LaunchData) {
    return std::nullopt;
  }
  Notification n;
  n.data = *m_LaunchData;
  return n;
}

std::vector<Notification> DesktopNotificationService::scheduled() const {
  Result<std::vector<Notification>> loaded = Load();
  return loaded ? std::move(*loaded) : std::vector<Notification>{};
}

Result<std::vector<Notification>> DesktopNotificationService::Load() const {
  std::error_code ec;
  if (!std::filesystem::exists(m_File, ec)) {
    return std::vector<Notification>{};
  }
  Result<std::string> text = ReadWholeFile(m_File);
  if (!text) {
    return text.failure();
  }
  // Tested on the raw text, before the parser builds a tree from it.
  if (text::JsonTooDeep(*text)) {
    return Fail(m_File.string() + ": nested deeper than " + std::to_string(text::kMaxJsonNesting) +
                " levels");
  }
  try {
    const Json j = Json::parse(*text);
    std::vector<Notification> notifications;
    // A missing "scheduled" key or one bad entry throws and fails the whole load, so Schedule
    // returns before it could overwrite the file with a partial list.
    for (const Json& entry : j.at("scheduled")) {
      notifications.push_back(FromJson(entry));
    }
    return notifications;
  } catch (const std::exception& e) {
    return Fail(m_File.string() + ": " + e.what());
  }
}

Status DesktopNotificationService::Store(const std::vector<Notification>& notifications) const {
  Json j;
  // Set explicitly so that an empty list is written as [], which Load accepts; without it the key
  // would be absent and at() would throw.
  j["scheduled"] = Json::array();
  for (const Notification& n : notifications) {
    j["scheduled"].push_back(ToJson(n));
  }
  AtomicFileWriter writer;
  if (Status opened = writer.Open(m_File); !opened) {
    return opened;
  }
  if (Status written = writer.Write(j.dump(2) + "\n"); !written) {
    return written;
  }
  return writer.Commit(Durability::Process);
}

}  // namespace engine::native
