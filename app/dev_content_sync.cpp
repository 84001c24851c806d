/*
 * Brings the bundle root up to date with the packed content folder ahead of a development run,
 * then points the script host at the packed Lua sources. Files are compared by content, so
 * unchanged ones are left alone; files that exist only in the bundle root are not removed.
 */
#include "app/dev_content_sync.h"

#include <algorithm>

#include "engine/app/application.h"
#include "engine/files/atomic_file.h"
#include "engine/files/path_inside.h"
#include "engine/files/read_file.h"
#include "engine/log/log.h"
#include "host/core/app_const.h"
#include "host/script/script_host.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// The size comparison spares reading files that must differ. A file that cannot be read counts as
// different, so the copy is attempted and reports the error.
bool SameBytes(const fs::path& a, const fs::path& b) {
  std::error_code ec;
  if (!fs::is_regular_file(b, ec) || fs::file_size(a, ec) != fs::file_size(b, ec) || ec) {
    return false;
  }
  const engine::Result<std::string> left = engine::ReadWholeFile(a);
  const engine::Result<std::string> right = engine::ReadWholeFile(b);
  return left && right && *left == *right;
}

}  // namespace

engine::Result<std::vector<std::string>> SyncPackedContent(const fs::path& packed,
                                                           const fs::path& bundleRoot) {
  std::error_code ec;
  std::vector<std::string> copied;
  if (!fs::is_directory(bundleRoot, ec) || !fs::is_directory(packed, ec)) {
    return copied;
  }
  std::vector<fs::path> files;
  // The list is completed before anything is copied, so a listing error leaves the bundle root
  // untouched. A failed increment ends the loop, and `ec` is checked after it.
  for (auto it = fs::recursive_directory_iterator(packed, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file(ec) && engine::ResolvesInside(it->path(), packed)) {
      files.push_back(it->path());
    }
  }
  if (ec) {
    return engine::Fail("cannot list " + packed.string() + ": " + ec.message());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const fs::path relative = file.lexically_relative(packed);
    const fs::path target = bundleRoot / relative;
    if (SameBytes(file, target)) {
      continue;
    }
    fs::create_directories(target.parent_path(), ec);
    if (const engine::Status done =
            engine::CopyFileAtomically(file, target, engine::Durability::Process);
        !done) {
      // Files copied before the failure stay; the next run finds them equal and skips them.
      return engine::Fail("cannot copy " + relative.generic_string() + ": " + done.error());
    }
    copied.push_back(relative.generic_string());
  }
  return copied;
}

bool PrepareDevelopmentRun(const fs::path& contentDir) {
  const fs::path packed =
      contentDir /
      (engine::Application::platform() == engine::Platform::IOS ? "Raw" : "StreamingAssets");
  // The packed tree is mirrored into the parent of the asset bundle root: "lua/a.lua" under
  // `packed` goes to "lua/a.lua" under `root`.
  const fs::path root = fs::path(host::CAppConst::AssetBundleRootPath()).parent_path();
  const engine::Result<std::vector<std::string>> copied = SyncPackedContent(packed, root);
  if (!copied) {
    engine::log::Error("--dev: " + copied.error());
    return false;
  }
  for (const std::string& name : *copied) {
    engine::log::Info("--dev: copied " + name + " to the bundle root");
  }
  // Reached only when the sync succeeded.
  host::CLuaMgr::SetSourceFolder((packed / "lua").string());
  return true;
}

}  // namespace app
