// Fuzzes the reader of the pending-notification file: any bytes either decode or fail with a
// reason, never crash or read past the end; whatever decodes writes back to bytes that decode
// to the same items.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "host/platform/notification_serializer.h"

namespace {

bool SameItems(const std::vector<host::CNotificationItem>& a,
               const std::vector<host::CNotificationItem>& b) {
  if (a.size() != b.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto& x = a[i].Notification;
    const auto& y = b[i].Notification;
    if (a[i].Pos != b[i].Pos || a[i].SubPos != b[i].SubPos || x.id != y.id || x.title != y.title ||
        x.body != y.body || x.subtitle != y.subtitle || x.group != y.group ||
        x.data.value_or("") != y.data.value_or("") || x.badgeNumber != y.badgeNumber ||
        x.deliveryTime != y.deliveryTime) {
      return false;
    }
  }
  return true;
}

engine::Result<std::vector<host::CNotificationItem>> Decode(std::span<const std::uint8_t> bytes) {
  return host::DecodeNotifications(bytes, [] { return engine::native::Notification{}; });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto items = Decode(std::span(data, size));
  if (!items) {
    return 0;
  }
  const std::string again = host::EncodeNotifications(*items);
  const auto reread =
      Decode(std::span(reinterpret_cast<const std::uint8_t*>(again.data()), again.size()));
  if (!reread || !SameItems(*items, *reread)) {
    __builtin_trap();
  }
  return 0;
}
