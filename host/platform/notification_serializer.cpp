/*
 * Stores pending notifications in a compact binary file and reads them back. A file is a version
 * byte, a 32-bit count and then the records, with integers in little-endian order and texts as a
 * length prefix plus UTF-8 bytes. Serialize encodes everything in memory before opening the file;
 * Deserialize reads the whole file and decodes it through a Reader whose first error sticks.
 * WriteRecord and ReadRecord have to list the fields in the same order, as nothing in the file
 * names them.
 */
#include "host/platform/notification_serializer.h"

#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/files/atomic_file.h"
#include "engine/files/read_file.h"

namespace host {

namespace {

using engine::native::LocalDateTime;
using engine::native::Notification;

// ---- writing ----

class Writer {
 public:
  void Byte(std::uint8_t b) { m_Out.push_back(static_cast<char>(b)); }
  void Bool(bool b) { Byte(b ? 1 : 0); }
  template <class T>
  void Int(T value) {
    // Unsigned bits make the shifts below well defined for negative values too; the lowest byte
    // goes out first, so an int32 of 258 becomes 02 01 00 00.
    auto bits = static_cast<std::make_unsigned_t<T>>(value);
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      Byte(static_cast<std::uint8_t>(bits & 0xFF));
      bits >>= 8;
    }
  }
  // The length goes out seven bits at a time, low bits first, with the top bit set while more
  // follow. A text of 300 bytes gets the prefix AC 02: 300 & 0x7F is 0x2C, plus 0x80, then 300 >>
  // 7 is 2.
  void Text(std::string_view text) {
    auto length = static_cast<std::uint32_t>(text.size());
    while (length >= 0x80) {
      Byte(static_cast<std::uint8_t>(length | 0x80));
      length >>= 7;
    }
    Byte(static_cast<std::uint8_t>(length));
    m_Out.append(text);
  }
  std::string Take() { return std::move(m_Out); }

 private:
  std::string m_Out;
};

// Optional id and badge number are preceded by a flag byte and take no further space when absent.
// The icons are not stored.
void WriteRecord(Writer& w, const CNotificationItem& item) {
  const Notification& n = item.Notification;
  w.Bool(n.id.has_value());
  if (n.id) {
    w.Int<std::int32_t>(*n.id);
  }
  w.Text(n.title);
  w.Text(n.body);
  w.Text(n.subtitle);
  w.Text(n.group);
  // An absent value and an empty one are written alike, so after reading the difference is gone.
  w.Text(n.data.value_or(""));
  w.Bool(n.badgeNumber.has_value());
  if (n.badgeNumber) {
    w.Int<std::int32_t>(*n.badgeNumber);
  }
  w.Int<std::int64_t>(n.deliveryTime ? n.deliveryTime->ticks : 0);
  w.Text(item.Pos);
  w.Text(item.SubPos);
}

// ---- reading ----

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::span<const std::uint8_t> s) {
  std::size_t i = 0;
  while (i < s.size()) {
    const std::uint8_t c = s[i];
    std::size_t extra = 0;
    // min is the smallest code point that needs this many bytes; anything below it is an overlong
    // form. C0 80 decodes to 0, under 0x80, and is refused.
    std::uint32_t cp = 0, min = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if ((c & 0xE0) == 0xC0) {
      extra = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      extra = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      extra = 3, cp = c & 0x07, min = 0x10000;
    } else {
      return false;
    }
    // The lead byte and its extra bytes must all fit, or the loop below would read past the span.
    if (s.size() - i <= extra) {
      return false;
    }
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xC0) != 0x80) {
        return false;
      }
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Reads from a byte span; the first failure sticks and names where it happened.
class Reader {
 public:
  explicit Reader(std::span<const std::uint8_t> bytes) : m_Bytes(bytes) {}

  // The error text doubles as the failure flag, which works because Fail never builds an empty
  // one.
  bool failed() const { return !m_Error.empty(); }
  const std::string& error() const { return m_Error; }
  std::size_t remaining() const { return m_Bytes.size() - m_Pos; }

  // After a failure the reads return zero or empty values and do not advance, so ReadRecord can
  // run through its fields and leave the check to its caller.
  std::uint8_t Byte(const char* what) {
    if (failed() || remaining() < 1) {
      Fail(what, "the file ends");
      return 0;
    }
    return m_Bytes[m_Pos++];
  }
  bool Bool(const char* what) { return Byte(what) != 0; }
  template <class T>
  T Int(const char* what) {
    if (failed() || remaining() < sizeof(T)) {
      Fail(what, "the file ends");
      return 0;
    }
    std::make_unsigned_t<T> bits = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      bits |= static_cast<std::make_unsigned_t<T>>(m_Bytes[m_Pos + i]) << (8 * i);
    }
    m_Pos += sizeof(T);
    return static_cast<T>(bits);
  }
  std::string Text(const char* what) {
    // The 7-bit length: at most five bytes, and the fifth carries only four bits.
    std::uint64_t length = 0;
    for (int shift = 0;; shift += 7) {
      if (shift > 28) {
        Fail(what, "the length prefix is too long");
        return {};
      }
      const std::uint8_t b = Byte(what);
      if (failed()) {
        return {};
      }
      // Collected in 64 bits because five groups of seven reach 35 bits; in 32 bits the excess
      // would be lost before the range check. AC 02 gives 44 + (2 << 7) = 300.
      length |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        break;
      }
    }
    if (length > 0x7FFFFFFF) {
      Fail(what, "the length is negative");
      return {};
    }
    // Has to precede subspan, which requires the length to lie within the span.
    if (length > remaining()) {
      Fail(what, "the length runs past the end of the file");
      return {};
    }
    const auto text = m_Bytes.subspan(m_Pos, static_cast<std::size_t>(length));
    if (!IsValidUtf8(text)) {
      Fail(what, "the text is not UTF-8");
      return {};
    }
    m_Pos += text.size();
    return std::string(reinterpret_cast<const char*>(text.data()), text.size());
  }

  void Fail(const char* what, std::string_view why) {
    if (!failed()) {
      m_Error = "cannot read the " + std::string(what) + " at byte " + std::to_string(m_Pos) +
                ": " + std::string(why);
    }
  }

 private:
  std::span<const std::uint8_t> m_Bytes;
  std::size_t m_Pos = 0;
  std::string m_Error;
};

// The smallest record: no id, five empty texts, no badge, the ticks, two empty texts.
constexpr std::size_t kSmallestRecord = 1 + 5 + 1 + 8 + 2;

// Fills in the blank record it is given, so fields the file does not hold keep the values the
// platform gave them.
CNotificationItem ReadRecord(Reader& r, std::uint8_t version, Notification notification) {
  if (r.Bool("id flag")) {
    notification.id = r.Int<std::int32_t>("id");
  }
  notification.title = r.Text("title");
  notification.body = r.Text("body");
  notification.subtitle = r.Text("subtitle");
  notification.group = r.Text("group");
  // Version 0 records have no data field; reading one here would shift every field after it.
  if (version != 0) {
    notification.data = r.Text("data");
  }
  if (r.Bool("badge flag")) {
    notification.badgeNumber = r.Int<std::int32_t>("badge number");
  }
  const auto ticks = r.Int<std::int64_t>("delivery time");
  // Zero is accepted, which is also what WriteRecord stores for a missing time, so such a record
  // comes back with a time set.
  if (!r.failed() && (ticks < 0 || ticks > engine::native::kMaxTicks)) {
    r.Fail("delivery time", "it is not a date");
  }
  notification.deliveryTime = LocalDateTime{ticks};
  CNotificationItem item;
  item.Pos = r.Text("position");
  item.SubPos = r.Text("sub-position");
  item.Notification = std::move(notification);
  return item;
}

}  // namespace

std::string EncodeNotifications(const std::vector<CNotificationItem>& items) {
  Writer w;
  w.Byte(CNotificationSerializer::Version);
  w.Int<std::int32_t>(static_cast<std::int32_t>(items.size()));
  for (const CNotificationItem& item : items) {
    WriteRecord(w, item);
  }
  return w.Take();
}

engine::Result<std::vector<CNotificationItem>> DecodeNotifications(
    std::span<const std::uint8_t> bytes, const std::function<Notification()>& makeRecord) {
  Reader r(bytes);
  const std::uint8_t version = r.Byte("version");
  const auto count = r.Int<std::int32_t>("count");
  if (r.failed()) {
    return engine::Fail(r.error());
  }
  if (count < 0) {
    return engine::Fail("the count of records is negative (" + std::to_string(count) + ")");
  }
  // Every record takes some bytes, so a count the rest of the file cannot hold is refused
  // before anything is reserved for it.
  if (static_cast<std::uint64_t>(count) > r.remaining() / kSmallestRecord) {
    // With 40 bytes left, 40 / 17 allows 2 records, so a count of 3 ends here.
    return engine::Fail("the count of records (" + std::to_string(count) +
                        ") is more than the file can hold");
  }
  std::vector<CNotificationItem> items;
  items.reserve(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    CNotificationItem item = ReadRecord(r, version, makeRecord());
    // Checked after each record, so one bad record fails the whole file and none of the earlier
    // ones are returned.
    if (r.failed()) {
      return engine::Fail("record " + std::to_string(i + 1) + ": " + r.error());
    }
    items.push_back(std::move(item));
  }
  return items;
}

engine::Status CNotificationSerializer::Serialize(
    const std::vector<CNotificationItem>& notifications) const {
  const std::string bytes = EncodeNotifications(notifications);
  engine::AtomicFileWriter writer;
  if (engine::Status opened = writer.Open(m_Filename); !opened) {
    return opened;
  }
  if (engine::Status written = writer.Write(bytes); !written) {
    return written;
  }
  // Reached only when opening and writing both succeeded; an earlier failure returns without
  // committing.
  return writer.Commit(engine::Durability::Process);
}

engine::Result<std::optional<std::vector<CNotificationItem>>> CNotificationSerializer::Deserialize(
    engine::native::NotificationService& platform) const {
  std::error_code ec;
  // The error_code form does not throw: a path that cannot be examined gives false and counts as
  // no file.
  if (!std::filesystem::exists(m_Filename, ec)) {
    return std::optional<std::vector<CNotificationItem>>();
  }
  engine::Result<std::string> bytes = engine::ReadWholeFile(m_Filename);
  if (!bytes) {
    return bytes.failure();
  }
  // The span only views the bytes, which stay alive in this function until decoding is done.
  auto items = DecodeNotifications(
      std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
      [&platform] { return platform.CreateNotification(); });
  if (!items) {
    return engine::Fail(m_Filename + ": " + items.error());
  }
  return std::optional<std::vector<CNotificationItem>>(std::move(*items));
}

}  // namespace host
