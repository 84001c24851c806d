/*
 * Turns the control file's text into a version, a mode and addresses. ResolveServerInfo picks the
 * first line by platform, and Take reads that line and those two and four below it. The helpers
 * report bad input by throwing, and ResolveServerInfo catches this and falls back to a fixed
 * version and mode.
 */
#include "host/prepare/control_file.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "engine/common/text.h"
#include "engine/log/log.h"

namespace host {
namespace {

// Numbers count from 1, as in the error text.
std::string_view Line(const std::vector<std::string_view>& lines, std::size_t number) {
  if (number > lines.size()) {
    throw std::runtime_error("line " + std::to_string(number) + " is missing (the file has " +
                             std::to_string(lines.size()) + ")");
  }
  return lines[number - 1];
}

// A decimal integer with white space around it allowed.
std::int32_t ParseMode(std::string_view text) {
  std::string_view t = engine::text::Trim(text, " \t\r\n");
  // std::from_chars accepts a minus sign but no plus, so one plus is removed first.
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
  // Parsing must reach the end of the text: "1x" is refused although 1 was read, and so is a value
  // beyond 32 bits.
  if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size()) {
    throw std::runtime_error("the store-update mode \"" + std::string(text) + "\" is not a number");
  }
  return value;
}

void Take(const std::vector<std::string_view>& lines, std::size_t versionLine,
          HotUpdateInfo& info) {
  const std::vector<std::string_view> fields =
      engine::text::Split(Line(lines, versionLine), {.separators = ","});
  info.serverVersionCode = std::string(fields[0]);
  if (fields.size() < 2) {
    throw std::runtime_error("line " + std::to_string(versionLine) + " has no store-update mode");
  }
  info.forcedUpdateState = ParseMode(fields[1]);
  std::string base(Line(lines, versionLine + 2));
  // In a file with "\r\n" line ends the "\r" would otherwise land in the middle of the list
  // address, before "/files.txt".
  std::erase(base, '\r');
  info.hotUpdateResUrl = base;
  info.hotUpdateFilesUrl = base + "/files.txt";
  info.appStoreUrl = std::string(Line(lines, versionLine + 4));
}

}  // namespace

void ResolveServerInfo(std::string_view text, engine::Platform platform, HotUpdateInfo& info) {
  // Editors on Windows may save the file with a UTF-8 byte-order mark, which would otherwise
  // end up in the version code.
  if (text.starts_with("\xEF\xBB\xBF")) {
    text.remove_prefix(3);
  }
  if (text.empty()) {
    return;
  }
  const std::vector<std::string_view> lines = engine::text::Split(text, {.separators = "\n"});
  try {
    if (platform == engine::Platform::Android || platform == engine::Platform::Editor) {
      engine::log::Info("热更新文件：" + std::string(text));
      Take(lines, 1, info);
    } else if (platform == engine::Platform::IOS) {
      Take(lines, 2, info);
    }
  } catch (const std::exception& e) {
    // This also replaces a version that Take had stored before it failed.
    info.serverVersionCode = "1.0.0.0";
    info.forcedUpdateState = 0;
    engine::log::Error(std::string("解析服务器热更信息文件出错 : ") + e.what());
  }
  engine::log::Error("热更新地址:" + info.hotUpdateResUrl);
}

}  // namespace host
