// CNotificationSerializer: the pending-notification file ("notifications.bin"), a small
// little-endian binary file: a version byte (1), a signed 32-bit count, then one record per
// item (has-id, id, title, body, subtitle, group, data, has-badge, badge, delivery ticks,
// position, sub-position; texts are UTF-8 behind a 7-bit variable-length byte count).
//
// The file is replaced atomically (a temporary file in the same folder, renamed over it), so a
// process that dies while writing leaves the previous set, never a torn one. A file that
// cannot be read (ends inside a record, a negative or impossible count, a length past the
// end, malformed UTF-8) is a failure with the reason; the reader checks every count and
// length against the bytes that remain before it allocates anything for them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/common/result.h"
#include "engine/native/notification_service.h"
#include "host/platform/notification_item.h"

namespace host {

// The bytes of a version-1 file holding `items`, in order. Absent texts are written empty;
// an item without a delivery time is written with 0 ticks.
std::string EncodeNotifications(const std::vector<CNotificationItem>& items);

// Reads the bytes of a file of any version (version 0 has no data field; every other version
// is read as 1); `makeRecord` gives each record its empty notification. Bytes after the last
// record are ignored.
engine::Result<std::vector<CNotificationItem>> DecodeNotifications(
    std::span<const std::uint8_t> bytes,
    const std::function<engine::native::Notification()>& makeRecord);

class CNotificationSerializer {
 public:
  static constexpr std::uint8_t Version = 1;

  // Remembers the path; touches no file.
  explicit CNotificationSerializer(std::string filename) : m_Filename(std::move(filename)) {}

  const std::string& filename() const { return m_Filename; }

  // Replaces the file with `notifications`, in list order.
  engine::Status Serialize(const std::vector<CNotificationItem>& notifications) const;
  // The items of the file; nullopt when there is no file. `platform` makes the empty records.
  engine::Result<std::optional<std::vector<CNotificationItem>>> Deserialize(
      engine::native::NotificationService& platform) const;

 private:
  std::string m_Filename;
};

}  // namespace host
