/*
 * Builds resource bundles from a source folder, on behalf of the pack subcommand and of the
 * command that lays out a new game. RunPack sets up the engine and host contexts, registers the
 * component types and hands the work to engine::PackBundles, with a progress bar and a type check
 * as callbacks. The subcommand adds the messages and, for a content folder, has RunFileList
 * rewrite the file list once the bundles are in place.
 */
#include "app/pack_command.h"

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>

#include "app/filelist_command.h"
#include "engine/base/component_registry.h"
#include "engine/common/text.h"
#include "engine/context/context.h"
#include "host/core/host_context.h"
#include "host/script/host_setup.h"

namespace app {
namespace {

// A one-line progress bar on standard error, redrawn in place.
class ProgressBar {
 public:
  explicit ProgressBar(bool enabled) : m_Enabled(enabled) {}
  // A copy would end the same line a second time from its destructor.
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  ~ProgressBar() {
    // The line is ended here rather than at the last step, so it is also closed when packing stops
    // early. Without a drawn bar nothing is printed.
    if (m_Drawn) {
      std::fputc('\n', stderr);
    }
  }

  void Show(std::string_view phase, std::size_t done, std::size_t total, std::string_view item) {
    if (!m_Enabled) {
      return;
    }
    constexpr std::size_t kWidth = 30;
    // A phase with nothing to do shows a full bar, which also avoids dividing by zero. Otherwise 5
    // of 12 gives 150 / 12 = 12 marks.
    const std::size_t filled = total == 0 ? kWidth : kWidth * done / total;
    std::string bar(filled, '#');
    bar.resize(kWidth, '.');
    const std::string label(item.substr(0, 48));
    // The escape sequence clears the line, so a shorter label leaves no rest of a longer one. The
    // phase is printed with its length because a string_view need not end in a null character.
    std::fprintf(stderr, "\r\033[K%-8.*s [%s] %zu/%zu %s", static_cast<int>(phase.size()),
                 phase.data(), bar.c_str(), done, total, label.c_str());
    std::fflush(stderr);
    m_Drawn = true;
  }

 private:
  bool m_Enabled;
  bool m_Drawn = false;
};

// A packed content folder (or a hot-update folder) whose file list must name every bundle.
bool IsContentFolder(const std::filesystem::path& output) {
  std::error_code ec;
  // A path that ends in a separator, such as out/StreamingAssets/, has an empty file name, so the
  // last case looks at its parent's name instead.
  return std::filesystem::exists(output / "files.txt", ec) ||
         output.filename() == "StreamingAssets" ||
         (output.filename().empty() && output.parent_path().filename() == "StreamingAssets");
}

}  // namespace

engine::Result<std::vector<std::string>> RunPack(const std::filesystem::path& source,
                                                 const std::filesystem::path& output,
                                                 bool showProgress) {
  ProgressBar bar(showProgress);
  // Templates may only name component types that `morna run` registers.
  engine::Context engineContext;
  host::HostContext hostContext;
  // Registration comes before packing because the type check below looks up the registry while
  // PackBundles runs.
  host::RegisterAllComponents();
  return engine::PackBundles(
      source, output,
      [&](std::string_view phase, std::size_t done, std::size_t total, std::string_view item) {
        bar.Show(phase, done, total, item);
      },
      [](std::string_view type) { return engine::ComponentRegistry::Find(type) != nullptr; });
}

void AddPackCommand(CLI::App& app, int& exitCode) {
  struct Args {
    std::string source;
    std::string output;
  };
  auto args = std::make_shared<Args>();
  CLI::App* pack = app.add_subcommand(
      "pack", "Build resource bundles and their manifest from SRC/bundles.json into OUT");
  pack->add_option("SRC", args->source, "Source folder holding bundles.json")->required();
  pack->add_option("OUT", args->output, "Output folder (the bundle root)")->required();
  pack->callback([args, &exitCode] {
    const engine::Result<std::vector<std::string>> written =
        RunPack(args->source, args->output, isatty(STDERR_FILENO) != 0);
    if (!written) {
      // The error may hold several problems, one per line, and each gets the command's prefix.
      for (const std::string_view line : engine::text::SplitLines(written.error())) {
        std::fprintf(stderr, "morna pack: %.*s\n", static_cast<int>(line.size()), line.data());
      }
      exitCode = 1;
      return;
    }
    std::printf("morna pack: %zu bundle%s and the manifest written to %s\n", written->size(),
                written->size() == 1 ? "" : "s", args->output.c_str());
    exitCode = 0;
    // The first start copies only what the packed list names: a content folder's list is
    // rewritten, so that a new bundle reaches the game.
    if (IsContentFolder(args->output)) {
      // The listing's result replaces the 0 set above, so a pack whose list cannot be written
      // still exits with 1.
      exitCode = RunFileList({args->output, ""});
    }
  });
}

}  // namespace app
