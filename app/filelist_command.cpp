/*
 * Builds the name|md5|size list of a folder and writes it to a file or to standard output.
 * RunFileList drives the steps: ListFiles walks the folder, sorts the names and then hashes the
 * files, UnfetchableNames turns names the host would refuse into warnings, and FormatFileList
 * makes the text that is written last. Errors, warnings and the progress bar go to standard error,
 * which keeps standard output free for the list itself.
 */
#include "app/filelist_command.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "engine/files/atomic_file.h"
#include "host/prepare/file_list.h"
#include "host/util/utility.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// Characters the list format or the host's name check cannot carry.
std::string ProblemWithName(const std::string& name) {
  // FormatFileList puts this character between the fields, so a name holding one would shift the
  // md5 and the size for a reader that splits the line.
  if (name.find('|') != std::string::npos) {
    return "its name contains \"|\"";
  }
  if (name.find_first_of("\r\n") != std::string::npos) {
    return "its name contains a line break";
  }
  // On a POSIX system a backslash is an ordinary character of a file name, so generic_string()
  // leaves it in and it has to be caught here.
  if (name.find('\\') != std::string::npos) {
    return "its name contains a backslash";
  }
  return {};
}

// A progress bar on standard error, redrawn in place, when standard error is a terminal.
class ProgressBar {
 public:
  ProgressBar() : m_Enabled(::isatty(STDERR_FILENO) == 1) {}
  void Show(std::size_t done, std::size_t total) {
    if (!m_Enabled || total == 0) {
      return;
    }
    constexpr std::size_t kWidth = 40;
    // Multiplying before dividing keeps the fraction: 3 of 7 files gives 120 / 7 = 17 marks and 23
    // dots.
    const std::size_t filled = done * kWidth / total;
    const std::string bar = std::string(filled, '#') + std::string(kWidth - filled, '.');
    std::fprintf(stderr, "\r[%s] %zu/%zu files", bar.c_str(), done, total);
    // The last step ends the redrawn line, so that later messages start on a line of their own.
    if (done == total) {
      std::fputc('\n', stderr);
    }
    std::fflush(stderr);
  }

 private:
  bool m_Enabled;
};

}  // namespace

engine::Result<std::vector<FileListLine>> ListFiles(const fs::path& dir, const fs::path& exclude,
                                                    const FileListProgress& progress) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    return engine::Fail("not a folder: " + dir.string());
  }
  const fs::path root = fs::weakly_canonical(dir, ec);
  const fs::path skip = exclude.empty() ? fs::path() : fs::weakly_canonical(exclude, ec);

  std::vector<std::pair<std::string, fs::path>> files;
  // A folder that cannot be opened or read on sets ec and ends the loop early; the check after the
  // loop tells that from a normal end.
  for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
       it.increment(ec)) {
    const fs::path& path = it->path();
    // Hidden files and folders (.DS_Store, .git) are an editor's or a system's, not the game's.
    if (path.filename().string().starts_with(".")) {
      if (it->is_directory(ec)) {
        // Passing over the entry alone would still walk into the hidden folder.
        it.disable_recursion_pending();
      }
      continue;
    }
    if (!it->is_regular_file(ec)) {
      continue;
    }
    // A link is listed only when it leads to a file inside the folder.
    if (it->is_symlink(ec)) {
      const fs::path target = fs::weakly_canonical(path, ec);
      // With the root /g, a link to /g/a/x gives a/x and is kept, while a link to /h/x gives
      // ../h/x and is left out.
      const fs::path inside = target.lexically_relative(root);
      if (ec || inside.empty() || *inside.begin() == "..") {
        ec.clear();
        continue;
      }
    }
    // The walk starts at the canonical root and skip is canonical too, so an output given as a
    // relative path still matches.
    if (!skip.empty() && path == skip) {
      continue;
    }
    const std::string name = path.lexically_relative(root).generic_string();
    // The names are relative to the root, so a files.txt in a subfolder is listed like other
    // files.
    if (name == "files.txt" || name == "version.txt") {
      continue;  // the folder's own lists
    }
    if (const std::string problem = ProblemWithName(name); !problem.empty()) {
      return engine::Fail(fmt::format("cannot list {}: {}", path.string(), problem));
    }
    files.emplace_back(name, path);
  }
  if (ec) {
    return engine::Fail(fmt::format("cannot read the folder {}: {}", root.string(), ec.message()));
  }
  // The walk's order is unspecified; sorting makes the list repeatable. Names compare byte by byte
  // over the whole path, so "a.txt" comes before "a/b" ("." is 0x2E, "/" is 0x2F).
  std::sort(files.begin(), files.end());

  std::vector<FileListLine> lines;
  lines.reserve(files.size());
  for (const auto& [name, path] : files) {
    FileListLine line;
    line.name = name;
    try {
      line.md5 = host::CUtility::Md5file(path.string());
    } catch (const std::exception& e) {
      return engine::Fail(fmt::format("cannot list {}: {}", path.string(), e.what()));
    }
    line.size = fs::file_size(path, ec);
    if (ec) {
      return engine::Fail(fmt::format("cannot list {}: {}", path.string(), ec.message()));
    }
    lines.push_back(std::move(line));
    if (progress) {
      // Called after the line is added, so the last call has done equal to total, which ends the
      // progress bar's line. An empty folder makes no call.
      progress(lines.size(), files.size());
    }
  }
  return lines;
}

std::vector<std::string> UnfetchableNames(const std::vector<FileListLine>& lines) {
  std::vector<std::string> warnings;
  for (const auto& line : lines) {
    if (const engine::Status fetchable = host::CheckDownloadName(line.name); !fetchable) {
      warnings.push_back(
          fmt::format("{}: the hot update will not fetch it ({})", line.name, fetchable.error()));
    }
  }
  return warnings;
}

std::string FormatFileList(const std::vector<FileListLine>& lines) {
  std::string out;
  for (const auto& line : lines) {
    // A formatted line holds at least its two separators, so out is empty only before the first
    // line.
    if (!out.empty()) {
      out += '\n';
    }
    out += fmt::format("{}|{}|{}", line.name, line.md5, line.size);
  }
  return out;
}

int RunFileList(const FileListOptions& options) {
  const bool toStdout = options.output == "-";
  const fs::path output =
      options.output.empty() ? options.dir / "files.txt" : fs::path(options.output);
  ProgressBar bar;
  // The output file is excluded because a list left there by an earlier run would otherwise be
  // listed in its own successor.
  const engine::Result<std::vector<FileListLine>> lines =
      ListFiles(options.dir, toStdout ? fs::path() : output,
                [&](std::size_t done, std::size_t total) { bar.Show(done, total); });
  if (!lines) {
    std::fprintf(stderr, "error: %s\n", lines.error().c_str());
    return 1;
  }
  // Warnings leave the exit code alone: the list is still written with these names in it.
  for (const std::string& warning : UnfetchableNames(*lines)) {
    std::fprintf(stderr, "warning: %s\n", warning.c_str());
  }
  const std::string text = FormatFileList(*lines);
  if (toStdout) {
    std::fwrite(text.data(), 1, text.size(), stdout);  // the same bytes as the file
    return 0;
  }
  if (const engine::Status written = engine::WriteFileAtomically(output, text); !written) {
    std::fprintf(stderr, "error: %s\n", written.error().c_str());
    return 1;
  }
  std::fprintf(stderr, "%zu files listed in %s\n", lines->size(), output.string().c_str());
  return 0;
}

void AddFileListCommand(CLI::App& app, int& exitCode) {
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options. exitCode is held by reference and must outlive the parse.
  auto options = std::make_shared<FileListOptions>();
  CLI::App* cmd = app.add_subcommand(
      "filelist", "write the file list (name|md5|size per file) of a hot-update folder");
  cmd->add_option("DIR", options->dir, "the folder to list")
      ->required()
      ->check(CLI::ExistingDirectory);
  cmd->add_option("-o,--output", options->output,
                  "where to write the list (default DIR/files.txt; - for standard output)");
  cmd->callback([options, &exitCode] { exitCode = RunFileList(*options); });
}

}  // namespace app
