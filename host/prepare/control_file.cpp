#include "host/prepare/control_file.h"

#include <algorithm>
#include <charconv>
#include <stdexcept>
#include <vector>

#include "engine/log/log.h"

namespace host {
namespace {

std::vector<std::string_view> SplitAt(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

std::string_view Line(const std::vector<std::string_view>& lines, std::size_t number) {
  if (number > lines.size()) {
    throw std::runtime_error("line " + std::to_string(number) + " is missing (the file has " +
                             std::to_string(lines.size()) + ")");
  }
  return lines[number - 1];
}

// A decimal integer with white space around it allowed.
std::int32_t ParseMode(std::string_view text) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  std::string_view t = text;
  while (!t.empty() && space(t.front())) {
    t.remove_prefix(1);
  }
  while (!t.empty() && space(t.back())) {
    t.remove_suffix(1);
  }
  if (!t.empty() && t.front() == '+') {
    t.remove_prefix(1);
  }
  std::int32_t value = 0;
  const auto result = std::from_chars(t.data(), t.data() + t.size(), value);
  if (t.empty() || result.ec != std::errc() || result.ptr != t.data() + t.size()) {
    throw std::runtime_error("the store-update mode \"" + std::string(text) + "\" is not a number");
  }
  return value;
}

void Take(const std::vector<std::string_view>& lines, std::size_t versionLine,
          HotUpdateInfo& info) {
  const std::vector<std::string_view> fields = SplitAt(Line(lines, versionLine), ',');
  info.serverVersionCode = std::string(fields[0]);
  if (fields.size() < 2) {
    throw std::runtime_error("line " + std::to_string(versionLine) + " has no store-update mode");
  }
  info.forcedUpdateState = ParseMode(fields[1]);
  std::string base(Line(lines, versionLine + 2));
  std::erase(base, '\r');
  info.hotUpdateResUrl = base;
  info.hotUpdateFilesUrl = base + "/files.txt";
  info.appStoreUrl = std::string(Line(lines, versionLine + 4));
}

}  // namespace

void ResolveServerInfo(std::string_view text, engine::Platform platform, HotUpdateInfo& info) {
  if (text.empty()) {
    return;
  }
  const std::vector<std::string_view> lines = SplitAt(text, '\n');
  try {
    if (platform == engine::Platform::Android || platform == engine::Platform::Editor) {
      engine::log::Info("热更新文件：" + std::string(text));
      Take(lines, 1, info);
    } else if (platform == engine::Platform::IOS) {
      Take(lines, 2, info);
    }
  } catch (const std::exception& e) {
    info.serverVersionCode = "1.0.0.0";
    info.forcedUpdateState = 0;
    engine::log::Error(std::string("解析服务器热更信息文件出错 : ") + e.what());
  }
  engine::log::Error("热更新地址:" + info.hotUpdateResUrl);
}

}  // namespace host
