#include "host/prepare/file_list.h"

#include <charconv>

#include "engine/common/text.h"
#include "engine/files/read_file.h"
#include "engine/log/log.h"

namespace host {

engine::Result<std::vector<std::string>> ReadAllLines(const std::filesystem::path& file) {
  const engine::Result<std::string> text = engine::ReadWholeFile(file);
  if (!text) {
    std::error_code ec;
    if (!std::filesystem::exists(file, ec) && !ec) {
      return std::vector<std::string>{};
    }
    return text.failure();
  }
  const std::vector<std::string_view> lines = engine::text::SplitLines(*text);
  return std::vector<std::string>(lines.begin(), lines.end());
}

std::vector<std::string> SplitAtLineFeeds(std::string_view text) {
  const std::vector<std::string_view> lines = engine::text::Split(text, {.separators = "\n"});
  return std::vector<std::string>(lines.begin(), lines.end());
}

std::string_view FileListName(std::string_view line) {
  return line.substr(0, line.find('|'));
}

engine::Status CheckFileListName(std::string_view name) {
  if (name.empty()) {
    return engine::Fail("the name is empty");
  }
  if (name.find('\0') != std::string_view::npos) {
    return engine::Fail("the name contains a NUL byte");
  }
  if (name.find('\\') != std::string_view::npos) {
    return engine::Fail("the name contains a backslash");
  }
  if (name.front() == '/') {
    return engine::Fail("the name is an absolute path");
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) {
      end = name.size();
    }
    if (name.substr(start, end - start) == "..") {
      return engine::Fail("the name has a \"..\" part");
    }
    start = end + 1;
  }
  return engine::Ok();
}

FileTable BuildFileTable(const std::vector<std::string>& lines) {
  FileTable table;
  table.reserve(lines.size());
  for (const auto& line : lines) {
    const std::size_t bar = line.find('|');
    if (bar == std::string::npos) {
      continue;
    }
    const std::size_t next = line.find('|', bar + 1);
    table[line.substr(0, bar)] =
        line.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
  }
  return table;
}

DownloadPlan CompareFileLists(const FileTable& local, const std::vector<std::string>& remote) {
  DownloadPlan plan;
  for (const auto& line : remote) {
    const std::size_t bar1 = line.find('|');
    if (bar1 == std::string::npos) {
      continue;
    }
    const std::size_t bar2 = line.find('|', bar1 + 1);
    const std::string_view view(line);
    const std::string_view name = view.substr(0, bar1);
    const std::string_view md5 =
        view.substr(bar1 + 1, bar2 == std::string::npos ? std::string_view::npos : bar2 - bar1 - 1);
    if (const auto it = local.find(std::string(name)); it != local.end() && it->second == md5) {
      continue;
    }
    if (const engine::Status checked = CheckFileListName(name); !checked) {
      engine::log::Error("file list: refused \"" + std::string(name) + "\": " + checked.error());
      continue;
    }
    std::uint64_t size = 0;
    if (bar2 != std::string::npos) {
      std::string_view field = view.substr(bar2 + 1);
      field = engine::text::TrimEnd(field.substr(0, field.find('|')), "\r ");
      std::from_chars(field.data(), field.data() + field.size(), size);
    }
    plan.names.emplace_back(name);
    plan.md5s.emplace_back(md5);
    plan.sizes.push_back(size);
    plan.totalBytes += size;
    plan.totalMiB += static_cast<float>(static_cast<double>(size) / 1024.0 / 1024.0);
  }
  return plan;
}

std::string FormatFileList(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace host
