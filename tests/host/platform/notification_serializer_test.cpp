// The pending-notification file byte for byte: what the writer produces, what the reader makes
// of hand-made files (older versions, cut and hostile ones), and that a write replaces the
// file whole.
#include "host/platform/notification_serializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/files/read_file.h"
#include "engine/native/desktop_notifications.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

using engine::native::LocalDateTime;
using engine::native::Notification;

constexpr std::int64_t kNewYear2024 = 638396640000000000;  // 2024-01-01 00:00:00

// Writes bytes as two-digit hex with single spaces between them and none at the end, so the start
// of one dump can be compared with another. The loop variable is unsigned because a negative char
// would index outside the digits.
std::string Hex(const std::string& bytes) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : bytes) {
    if (!out.empty()) {
      out += ' ';
    }
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Takes ints so that values such as 0xFF can stand in the braces without a narrowing error; the
// cast then keeps the low eight bits.
std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (int v : values) {
    out.push_back(static_cast<char>(v));
  }
  return out;
}

// Builds an item with id and subtitle left unset, so the tests can add an id or take the badge
// away and see just that field change.
CNotificationItem Item(std::string title, std::string pos, std::string subPos) {
  CNotificationItem item;
  item.Pos = std::move(pos);
  item.SubPos = std::move(subPos);
  item.Notification.title = std::move(title);
  item.Notification.body = "B";
  item.Notification.group = "G";
  item.Notification.data = item.Pos + "_" + item.SubPos;
  item.Notification.badgeNumber = 1;
  item.Notification.deliveryTime = LocalDateTime{kNewYear2024};
  return item;
}

// The span points into the caller's string, so nothing is copied on the way in. The lambda
// supplies a blank notification for the decoder to fill.
engine::Result<std::vector<CNotificationItem>> Decode(const std::string& bytes) {
  return DecodeNotifications(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()),
      [] { return Notification{}; });
}

TEST(NotificationFileTest, WriterBytes) {
  CNotificationItem withId = Item("A", "p", "1");
  withId.Notification.id = 7;
  withId.Notification.badgeNumber.reset();
  // With both positions empty, Item still makes the data "_", so the data has to be reset
  // separately.
  CNotificationItem absentPositions = Item("A", "", "");
  absentPositions.Notification.data.reset();

  struct Case {
    const char* name;
    std::vector<CNotificationItem> items;
    std::string expected;  // the whole file, or (when `prefix`) its start
    bool prefix = false;
  };
  // Numbers are stored low byte first, and an id or badge follows a flag byte that says whether it
  // is there. Text lengths count UTF-8 bytes, seven bits to a byte, with the high bit set when
  // another follows: 200 is C8 01, that is 72 + 1 * 128, and the two Chinese characters have
  // length 6.
  const std::vector<Case> cases = {
      {"the 34-byte example",
       {Item("A", "p", "1")},
       "01 01 00 00 00 00 01 41 01 42 00 01 47 03 70 5F 31 01 01 00 00 00 00 C0 00 99 5C 0A DC "
       "08 01 70 01 31"},
      {"an empty list", {}, "01 00 00 00 00"},
      {"an id and no badge",
       {withId},
       "01 01 00 00 00 01 07 00 00 00 01 41 01 42 00 01 47 03 70 5F 31 00 00 C0 00 99 5C 0A DC 08 "
       "01 70 01 31"},
      {"absent texts are empty",
       {absentPositions},
       "01 01 00 00 00 00 01 41 01 42 00 01 47 00 01 01 00 00 00 00 C0 00 99 5C 0A DC 08 00 00"},
      {"a two-character Chinese title counts UTF-8 bytes",
       {Item("推送", "p", "1")},
       "01 01 00 00 00 00 06 E6 8E A8 E9 80 81",
       true},
      {"a 200-character title has a two-byte length",
       {Item(std::string(200, 'x'), "p", "1")},
       "01 01 00 00 00 00 C8 01 78 78",
       true},
  };
  for (const Case& c : cases) {
    const std::string got = Hex(EncodeNotifications(c.items));
    // The long cases compare the opening bytes only. Those cover the header and the title's
    // length, which is what such a case is about.
    if (c.prefix) {
      EXPECT_EQ(got.substr(0, c.expected.size()), c.expected) << c.name;
    } else {
      EXPECT_EQ(got, c.expected) << c.name;
    }
  }
}

TEST(NotificationFileTest, WriteThenReadGivesTheSameItems) {
  CNotificationItem a = Item("推送", "castle", "3");
  // A negative id has to come back with its sign.
  a.Notification.id = -5;
  a.Notification.subtitle = "sub";
  // 20000 is above 16383, the most that two length bytes can hold, so this title needs three.
  CNotificationItem b = Item(std::string(20000, 'y'), "", "");
  b.Notification.badgeNumber.reset();
  // The last tick count that is still a date must be accepted when it is read back.
  b.Notification.deliveryTime = LocalDateTime{engine::native::kMaxTicks};
  const auto read = Decode(EncodeNotifications({a, b}));
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read->size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const CNotificationItem& want = i == 0 ? a : b;
    const CNotificationItem& got = (*read)[i];
    EXPECT_EQ(got.Pos, want.Pos);
    EXPECT_EQ(got.SubPos, want.SubPos);
    EXPECT_EQ(got.Notification.id, want.Notification.id);
    EXPECT_EQ(got.Notification.title, want.Notification.title);
    EXPECT_EQ(got.Notification.body, want.Notification.body);
    EXPECT_EQ(got.Notification.subtitle, want.Notification.subtitle);
    EXPECT_EQ(got.Notification.group, want.Notification.group);
    EXPECT_EQ(got.Notification.data, want.Notification.data);
    EXPECT_EQ(got.Notification.badgeNumber, want.Notification.badgeNumber);
    EXPECT_EQ(got.Notification.deliveryTime, want.Notification.deliveryTime);
  }
  // A count of zero is a good file with no items, not a failure.
  const auto empty = Decode(Bytes({1, 0, 0, 0, 0}));
  ASSERT_TRUE(empty.ok());
  EXPECT_TRUE(empty->empty());
}

TEST(NotificationFileTest, VersionZeroRecordsHaveNoData) {
  // The example record without its data field, and a version byte of 0, then stray bytes.
  const std::string file =
      Bytes({0, 1, 0,    0,    0,    0,    1,    'A',  1,    'B',  0, 1,   'G', 1,   1,    0,
             0, 0, 0x00, 0xC0, 0x00, 0x99, 0x5C, 0x0A, 0xDC, 0x08, 1, 'p', 1,   '1', 0xEE, 0xEE});
  const auto read = Decode(file);
  ASSERT_TRUE(read.ok()) << read.error();
  ASSERT_EQ(read->size(), 1u);
  // The time and SubPos are stored after the place where data would be, so their correct values
  // below show that the reader did not expect the field. The stray bytes are ignored because
  // reading stops after the counted records.
  EXPECT_FALSE((*read)[0].Notification.data.has_value());
  EXPECT_EQ((*read)[0].Notification.title, "A");
  EXPECT_EQ((*read)[0].Notification.deliveryTime, LocalDateTime{kNewYear2024});
  EXPECT_EQ((*read)[0].SubPos, "1");
}

TEST(NotificationFileTest, UnreadableFilesAreFailuresNeverCrashes) {
  const std::string example = EncodeNotifications({Item("A", "p", "1")});
  struct Case {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  // Room for one record after the header, so that the record's own fields are what fail.
  const std::string pad(24, '\0');
  // A length may take five bytes at most. FF FF FF FF 0F fits that limit but is 2^32 - 1, which is
  // -1 as a signed 32-bit number, so it is refused for its value and not for its size.
  std::vector<Case> cases = {
      {"no bytes", "", "version"},
      {"a cut count", Bytes({1, 1, 0}), "count"},
      {"a negative count", Bytes({1, 0xFF, 0xFF, 0xFF, 0xFF}), "negative"},
      {"a count the file cannot hold", Bytes({1, 0xFF, 0xFF, 0xFF, 0x7F}), "more than the file"},
      {"a length past the end", Bytes({1, 1, 0, 0, 0, 0, 0x7F, 'A'}) + pad, "past the end"},
      {"a length prefix of six bytes",
       Bytes({1, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}) + pad, "too long"},
      {"a length above 2^31", Bytes({1, 1, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) + pad,
       "negative"},
      {"malformed UTF-8", Bytes({1, 1, 0, 0, 0, 0, 2, 0xC3, 0x28}) + pad, "not UTF-8"},
      {"an overlong UTF-8 form", Bytes({1, 1, 0, 0, 0, 0, 2, 0xC0, 0xAF}) + pad, "not UTF-8"},
      {"a count of two with one record", example, "more than the file"},
  };
  // Byte 1 is the low byte of the count. Even with empty texts a record takes 17 bytes, so two
  // need 34, and the example has 29 after its header.
  cases.back().bytes[1] = 2;
  std::string negativeTicks = example;
  // Changing 08 to 88 sets the highest bit, which makes the 64-bit tick count negative.
  negativeTicks[29] = static_cast<char>(0x88);  // the top byte of the ticks
  cases.push_back({"ticks that are no date", negativeTicks, "not a date"});
  // Starts at 5, the first length with a whole header, and ends one byte short of the complete
  // file.
  for (std::size_t cut = 5; cut < example.size(); ++cut) {
    // Refused by the count check or inside the record, depending on where it ends.
    cases.push_back({"a file cut inside its record", example.substr(0, cut), ""});
  }
  for (const Case& c : cases) {
    const auto read = Decode(c.bytes);
    ASSERT_FALSE(read.ok()) << c.name;
    // The cut files have an empty reason, which is found in any text, so for them it is enough
    // that decoding fails.
    EXPECT_NE(read.error().find(c.reason), std::string::npos) << c.name << ": " << read.error();
  }
}

TEST(NotificationFileTest, SerializerReplacesTheFileWholeAndReportsAMissingOne) {
  const morna_test::ScratchDir dir;
  const std::string path = (dir / "notifications.bin").string();
  const CNotificationSerializer serializer(path);
  // Building the service must not create scheduled.json, since the folder is expected to hold a
  // single file below.
  engine::native::DesktopNotificationService platform(dir / "scheduled.json", std::nullopt);

  auto missing = serializer.Deserialize(platform);
  // A missing file is a success without a value. That keeps a first run apart from an unreadable
  // file, which is a failure, and from an empty list, which is a value.
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->has_value());

  ASSERT_TRUE(serializer.Serialize({Item("A", "p", "1"), Item("C", "q", "2")}).ok());
  // The second write is shorter than the first, 34 bytes after 63, so leftovers of the longer file
  // would show in the size.
  ASSERT_TRUE(serializer.Serialize({Item("A", "p", "1")}).ok());
  EXPECT_EQ(engine::ReadWholeFile(path)->size(), 34u);
  // Only the file itself is left in the folder: the temporary one was renamed over it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                          std::filesystem::directory_iterator()),
            1);
  auto read = serializer.Deserialize(platform);
  ASSERT_TRUE(read.ok());
  ASSERT_TRUE(read->has_value());
  EXPECT_EQ((*read)->size(), 1u);

  // 20 of the 34 bytes are left, which ends the file inside the badge number. The error has to
  // name the path, so that the log says which file is damaged.
  std::filesystem::resize_file(path, 20);
  auto cut = serializer.Deserialize(platform);
  ASSERT_FALSE(cut.ok());
  EXPECT_NE(cut.error().find(path), std::string::npos) << cut.error();

  // The folder does not exist, and Serialize reports that as a failure instead of creating it.
  const CNotificationSerializer nowhere((dir / "missing" / "notifications.bin").string());
  EXPECT_FALSE(nowhere.Serialize({}).ok());
}

}  // namespace
}  // namespace host
