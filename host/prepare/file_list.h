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

// The file the completion write puts in the bundle root before it replaces files.txt and
// version.txt (it holds the version being written) and removes after them.
inline constexpr const char* kCompletionMarkerName = ".hotupdate-completing";
// The download journal in the bundle root: the remote version on its first line, then
// "name|md5" for every file of that version downloaded since the last completion write.
inline constexpr const char* kJournalName = ".hotupdate-journal";

// True for the shape of the temporary files the host writes next to a target
// (".NAME.part-XXXXXX", six letters or digits at the end), at any folder level.
bool IsHostTemporaryName(std::string_view fileName);

// CheckFileListName, and also refuses what the host keeps for itself: files.txt, version.txt
// and the completion marker and journal at the top level of the bundle root (in any letter case,
// since a device's storage may ignore it) and the host's temporary file names anywhere.
engine::Status CheckDownloadName(std::string_view name);

// Name -> MD5 text for every line that contains "|".
using FileTable = std::unordered_map<std::string, std::string>;
FileTable BuildFileTable(const std::vector<std::string>& lines);

// The files to download, in the remote list's order.
struct DownloadPlan {
  std::vector<std::string> names;
  std::vector<std::string> md5s;
  std::vector<std::uint64_t> sizes;  // bytes, from the remote list (0 when unreadable)
  std::vector<bool> sizeKnown;       // the size field was a number: the download is checked
  std::uint64_t totalBytes = 0;
  float totalMiB = 0.0f;  // the sum of size / 1024 / 1024
};

// Every remote line with "|" whose name the local table lacks or maps to another MD5 text
// (compared exactly, letter case included). A name that CheckDownloadName refuses is left out
// with an error line; entries whose size field is missing or not a number are not size-checked,
// with one warning line for the list.
DownloadPlan CompareFileLists(const FileTable& local, const std::vector<std::string>& remote);

// `text` for a log line: whole up to `limit` bytes, otherwise cut there (at the start of a
// UTF-8 sequence) and followed by how many bytes were left out.
std::string ClipForLog(std::string_view text, std::size_t limit);

// The new local files.txt: each remote line followed by "\n".
std::string FormatFileList(const std::vector<std::string>& lines);

}  // namespace host
