/*
 * Reads file lists, vets the names in them and works out what to download. BuildFileTable turns
 * the local lines into a table, and CompareFileLists holds the remote lines against it, passing
 * names that differ through CheckDownloadName, which applies CheckFileListName first. The plan's
 * four vectors grow together, so one index means the same file in each.
 */
#include "host/prepare/file_list.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "engine/common/text.h"
#include "engine/files/read_file.h"
#include "engine/log/log.h"

namespace host {

engine::Result<std::vector<std::string>> ReadAllLines(const std::filesystem::path& file) {
  const engine::Result<std::string> text = engine::ReadWholeFile(file);
  if (!text) {
    std::error_code ec;
    // Only a definite "not there" counts as an empty list. If the existence check itself fails,
    // the read failure is returned.
    if (!std::filesystem::exists(file, ec) && !ec) {
      return std::vector<std::string>{};
    }
    return text.failure();
  }
  const std::vector<std::string_view> lines = engine::text::SplitLines(*text);
  // The views point into the local text, so the lines are copied before it goes away.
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
  // Walks the parts between slashes: "a/../b" gives "a", ".." and "b", and is refused. Only a
  // whole part counts, so "..a" passes. The "<=" also covers the empty part after a final slash.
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

bool IsHostTemporaryName(std::string_view fileName) {
  // ".NAME.part-" and the six letters or digits the temporary-file call puts in.
  constexpr std::string_view kPart = ".part-";
  constexpr std::size_t kUnique = 6;
  // The shortest match has 14 characters: the dot, one name character, six for ".part-" and six at
  // the end, as in ".a.part-x1Y2z3". The check also keeps the offsets below from wrapping.
  if (fileName.size() < 1 + kPart.size() + kUnique + 1 || fileName.front() != '.') {
    return false;
  }
  const std::string_view tail = fileName.substr(fileName.size() - kUnique);
  return fileName.substr(fileName.size() - kUnique - kPart.size(), kPart.size()) == kPart &&
         std::all_of(tail.begin(), tail.end(),
                     [](char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; });
}

engine::Status CheckDownloadName(std::string_view name) {
  if (engine::Status safe = CheckFileListName(name); !safe) {
    return safe;
  }
  for (const char* own : {"files.txt", "version.txt", kCompletionMarkerName, kJournalName}) {
    // The whole name is compared, so "sub/files.txt" is allowed.
    if (engine::text::EqualsIgnoreCase(name, own)) {
      return engine::Fail("the name is one of the host's own files in the bundle root");
    }
  }
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = name.find('/', start);
    if (end == std::string_view::npos) {
      end = name.size();
    }
    // Folder parts are tested as well as the last one.
    if (IsHostTemporaryName(name.substr(start, end - start))) {
      return engine::Fail("the name has the form of the host's temporary files");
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
    // "a.lua|ab12|40" maps "a.lua" to "ab12"; without a second bar the rest of the line is taken.
    // A later line with the same name replaces the earlier one.
    table[line.substr(0, bar)] =
        line.substr(bar + 1, next == std::string::npos ? next : next - bar - 1);
  }
  return table;
}

DownloadPlan CompareFileLists(const FileTable& local, const std::vector<std::string>& remote) {
  DownloadPlan plan;
  std::size_t unchecked = 0;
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
    // Unchanged files are skipped before the name check, so a refused name is logged only when its
    // entry differs.
    if (const auto it = local.find(std::string(name)); it != local.end() && it->second == md5) {
      continue;
    }
    if (const engine::Status checked = CheckDownloadName(name); !checked) {
      engine::log::Error("file list: refused \"" + std::string(name) + "\": " + checked.error());
      continue;
    }
    std::uint64_t size = 0;
    bool known = false;
    if (bar2 != std::string::npos) {
      std::string_view field = view.substr(bar2 + 1);
      // Lines split at "\n" can still end in "\r", which would make "120\r" fail as a number.
      field = engine::text::TrimEnd(field.substr(0, field.find('|')), "\r ");
      const auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), size);
      known = !field.empty() && ec == std::errc() && end == field.data() + field.size();
      if (!known) {
        // A field such as "12k" leaves 12 in size, which must not reach the totals.
        size = 0;
      }
    }
    if (!known) {
      ++unchecked;
    }
    plan.names.emplace_back(name);
    plan.md5s.emplace_back(md5);
    plan.sizes.push_back(size);
    plan.sizeKnown.push_back(known);
    // Unknown sizes add 0, so the totals may be below the real download.
    plan.totalBytes += size;
    plan.totalMiB += static_cast<float>(static_cast<double>(size) / 1024.0 / 1024.0);
  }
  if (unchecked > 0) {
    engine::log::Warning("file list: " + std::to_string(unchecked) +
                         " file(s) to download have no size as a number; their size is not "
                         "checked");
  }
  return plan;
}

std::string ClipForLog(std::string_view text, std::size_t limit) {
  if (text.size() <= limit) {
    return std::string(text);
  }
  // text[cut] is the first byte left out; if it continues a character, the cut moves back to that
  // character's start. With limit 4, "abc" plus a two-byte character is cut at 3 and reports 2
  // bytes left out.
  std::size_t cut = limit;
  // Back up over UTF-8 continuation bytes so that no character is split.
  while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
    --cut;
  }
  return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size() - cut) +
         " more bytes left out)";
}

std::string FormatFileList(const std::vector<std::string>& lines) {
  std::string text;
  for (const auto& line : lines) {
    // Lines go out unchanged, including a "\r" kept by SplitAtLineFeeds.
    text += line;
    text += '\n';
  }
  return text;
}

}  // namespace host
