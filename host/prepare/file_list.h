// The file lists files.txt (packed, local and remote): one file per line, "name|md5|size".
// Reading them, checking that a name stays below the bundle root, comparing the local list with
// the remote one to find the files to download, and the text of the new local list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/common/result.h"

namespace host {

// The lines of a text file as a line reader gives them: separated by "\n", "\r\n" or "\r",
// with no empty last line for a final line break. No lines for a missing file; a file that is
// there but cannot be read is a failure.
engine::Result<std::vector<std::string>> ReadAllLines(const std::filesystem::path& file);

// The text split at every "\n" ("\r" stays; a final "\n" gives a last empty line).
std::vector<std::string> SplitAtLineFeeds(std::string_view text);

// A line's name: the text before the first "|" (the whole line if it has none).
std::string_view FileListName(std::string_view line);

// Succeeds when `name` is a relative path that stays below the folder it is joined to;
// otherwise says why not: empty, absolute, with a ".." part, a backslash or a NUL byte.
engine::Status CheckFileListName(std::string_view name);

// Name -> MD5 text for every line that contains "|".
using FileTable = std::unordered_map<std::string, std::string>;
FileTable BuildFileTable(const std::vector<std::string>& lines);

// The files to download, in the remote list's order.
struct DownloadPlan {
  std::vector<std::string> names;
  std::vector<std::string> md5s;
  std::vector<std::uint64_t> sizes;  // bytes, from the remote list (0 when unreadable)
  std::uint64_t totalBytes = 0;
  float totalMiB = 0.0f;  // the sum of size / 1024 / 1024
};

// Every remote line with "|" whose name the local table lacks or maps to another MD5 text
// (compared exactly, letter case included). A name that CheckFileListName refuses is left out
// with an error line.
DownloadPlan CompareFileLists(const FileTable& local, const std::vector<std::string>& remote);

// The new local files.txt: each remote line followed by "\n".
std::string FormatFileList(const std::vector<std::string>& lines);

}  // namespace host
