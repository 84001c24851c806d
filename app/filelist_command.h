// `morna filelist DIR [-o FILE]`: writes the file list of a hot-update folder, one line
// `name|md5|size` per file below DIR (but DIR's own files.txt and version.txt, hidden files and
// folders such as .DS_Store or .git, and links that lead out of DIR), sorted by path
// with "/" between folders, the lines joined by "\n" without a final line break. The list goes
// to DIR/files.txt unless -o names another file ("-" for standard output).
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/common/result.h"

namespace app {

struct FileListLine {
  std::string name;  // relative path, "/" between folders
  std::string md5;   // 32 lower-case hexadecimal digits
  std::uint64_t size = 0;
};

// Called after each file with the count done and the total.
using FileListProgress = std::function<void(std::size_t done, std::size_t total)>;

// Lists the files below `dir`, sorted by name; `exclude` (if inside `dir`) is left out too.
// Fails (saying which file and why) on an unreadable file, or a name the list format cannot
// carry: one with "|", a line break or a backslash.
engine::Result<std::vector<FileListLine>> ListFiles(const std::filesystem::path& dir,
                                                    const std::filesystem::path& exclude,
                                                    const FileListProgress& progress);
// One warning text per listed name that the host's hot update refuses to fetch.
std::vector<std::string> UnfetchableNames(const std::vector<FileListLine>& lines);

// The lines joined by "\n" (no line break after the last).
std::string FormatFileList(const std::vector<FileListLine>& lines);

struct FileListOptions {
  std::filesystem::path dir;
  std::string output;  // "" for DIR/files.txt, "-" for standard output
};

// Runs the command; the process exit code (0 on success, 1 with one error line on stderr).
int RunFileList(const FileListOptions& options);

void AddFileListCommand(CLI::App& app, int& exitCode);

}  // namespace app
