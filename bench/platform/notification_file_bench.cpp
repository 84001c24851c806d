// Speed of the pending-notification file: 1,000 notifications written to notifications.bin
// (atomically, through a temporary file) and read back, as the scheduler does at every
// backgrounding and foregrounding; and the same bytes encoded and decoded in memory, to tell
// the format's cost from the file system's.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "engine/native/desktop_notifications.h"
#include "host/platform/notification_serializer.h"

namespace {

namespace fs = std::filesystem;

// The 1000 in both benchmark names repeats this count by hand, so change them together.
constexpr int kNotifications = 1000;

// Builds the input for both benchmarks, outside the timed loops. The items differ in their number
// only: i = 7 gives SubPos "7", id 8 and data "building_7".
std::vector<host::CNotificationItem> Items() {
  std::vector<host::CNotificationItem> items;
  for (int i = 0; i < kNotifications; ++i) {
    host::CNotificationItem item;
    item.Pos = "building";
    item.SubPos = std::to_string(i);
    item.Notification.id = i + 1;
    item.Notification.title = "你的建筑已完成";
    item.Notification.body = "Building " + std::to_string(i) + " is ready: come back and collect";
    item.Notification.group = "Veltrix_KVRN";
    item.Notification.data = item.Pos + "_" + item.SubPos;
    item.Notification.badgeNumber = 1;
    item.Notification.deliveryTime = engine::native::LocalDateTime{638396640000000000 + i};
    items.push_back(std::move(item));
  }
  return items;
}

void BM_WriteAndReadBack1000(benchmark::State& state) {
  // The process id in the name keeps two runs at the same time out of each other's files.
  const fs::path dir =
      fs::temp_directory_path() / ("morna-bench-notes-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const host::CNotificationSerializer serializer((dir / "notifications.bin").string());
  engine::native::DesktopNotificationService platform(dir / "scheduled.json", std::nullopt);
  const auto items = Items();
  for (auto _ : state) {
    if (!serializer.Serialize(items).ok()) {
      state.SkipWithError("write failed");
      // SkipWithError does not leave the loop by itself. A break, unlike a return, still reaches
      // the removal of the folder below.
      break;
    }
    auto read = serializer.Deserialize(platform);
    // The order matters: the result and then the optional inside it are tested before size() looks
    // through both. The size test keeps a short read from being timed as a full one.
    if (!read.ok() || !read->has_value() || (*read)->size() != items.size()) {
      state.SkipWithError("read failed");
      break;
    }
    benchmark::DoNotOptimize(read);
  }
  // With an error code, remove_all reports a failure there instead of throwing out of the
  // benchmark.
  std::error_code ec;
  fs::remove_all(dir, ec);
}
BENCHMARK(BM_WriteAndReadBack1000)->Unit(benchmark::kMicrosecond);

void BM_EncodeAndDecode1000(benchmark::State& state) {
  const auto items = Items();
  for (auto _ : state) {
    const std::string bytes = host::EncodeNotifications(items);
    // The span only borrows the string's buffer, so bytes must live until the decoding is done.
    // The lambda supplies blank notifications, so no platform service is needed here.
    auto read = host::DecodeNotifications(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
        [] { return engine::native::Notification{}; });
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_EncodeAndDecode1000)->Unit(benchmark::kMicrosecond);

}  // namespace
