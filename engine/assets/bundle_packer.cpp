/*
 * Turns a pack plan into zip archives and moves them to their final names at the end. PackBundles
 * gets the plan from PlanPack, then for each bundle asks Staging for a temporary path and has
 * WriteArchive fill it; the manifest bundle goes last, the same way. Until Commit the final names
 * are not touched, and an early return leaves the clean-up to Staging's destructor. Errors travel
 * up as Result or Status values, and those from a planned bundle gain its name in front.
 */
#include "engine/assets/bundle_packer.h"
#include "engine/files/read_file.h"

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets/bundle_format.h"
#include "engine/assets/pack_plan.h"
#include "engine/assets/zip_archive.h"
#include "engine/common/text.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Image, Vorbis and FLAC data is compressed already; storing it saves a deflate that gains
// nothing.
bool WorthCompressing(std::string_view file) {
  // Lower-cased first, so "ui/Icon.PNG" is stored as it is, while "ui/layout.json" is compressed.
  const std::string lower = text::ToLowerAscii(file);
  for (std::string_view ending : {".png", ".jpg", ".jpeg", ".ogg", ".flac"}) {
    if (lower.ends_with(ending)) {
      return false;
    }
  }
  return true;
}

// The files of one build that are not in place yet: removed again unless Commit runs.
class Staging {
 public:
  Staging() = default;
  // Not copyable: a copy's destructor would delete files that the other one still has to rename.
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() { Discard(); }

  // Makes the folders for `final` (remembering which it made) and names the temporary file
  // to write instead.
  Result<fs::path> Prepare(const fs::path& final) {
    std::error_code ec;
    std::vector<fs::path> missing;
    // Walks up from the parent folder to the first one that exists. For out/a/ui with nothing
    // there yet it notes out/a, then out, and stops at the empty path; a root is its own parent,
    // hence the break.
    for (fs::path p = final.parent_path(); !p.empty() && !fs::exists(p, ec); p = p.parent_path()) {
      missing.push_back(p);
      if (p == p.parent_path()) {
        break;
      }
    }
    fs::create_directories(final.parent_path(), ec);
    if (ec) {
      return Fail(
          fmt::format("{} cannot be created ({})", final.parent_path().string(), ec.message()));
    }
    m_Folders.insert(m_Folders.end(), missing.begin(), missing.end());
    // Caught here, before anything is renamed, as a file cannot be renamed onto a folder.
    if (fs::is_directory(final, ec)) {
      return Fail(
          fmt::format("{} is a folder, so the bundle cannot be written there", final.string()));
    }
    // In the same folder as the final file, so that the rename need not cross file systems; the
    // process id keeps two running builds apart. Bundle ui in process 1234 gives
    // .ui.pack-1234.tmp.
    fs::path temp = final.parent_path() / fmt::format(".{}.pack-{}.tmp", final.filename().string(),
                                                      static_cast<long>(getpid()));
    // Noted before the file exists, so that a half-written archive is removed too.
    m_Files.emplace_back(temp, final);
    return temp;
  }

  // Moves every temporary file onto its final name.
  Status Commit() {
    for (const auto& [temp, final] : m_Files) {
      std::error_code ec;
      fs::rename(temp, final, ec);
      if (ec) {
        return Fail(fmt::format("{} cannot be written ({})", final.string(), ec.message()));
      }
    }
    // With both lists empty, the destructor has nothing left to remove.
    m_Files.clear();
    m_Folders.clear();
    return Ok();
  }

 private:
  void Discard() {
    for (const auto& [temp, final] : m_Files) {
      std::error_code ec;
      fs::remove(temp, ec);
    }
    // Deepest first; a folder that holds something else now stays.
    std::sort(m_Folders.begin(), m_Folders.end(), [](const fs::path& a, const fs::path& b) {
      // A folder's path is longer than its parent's, so sorting by length puts children before
      // parents.
      return a.string().size() > b.string().size();
    });
    for (const fs::path& folder : m_Folders) {
      std::error_code ec;
      if (fs::is_empty(folder, ec)) {
        fs::remove(folder, ec);
      }
    }
  }

  std::vector<std::pair<fs::path, fs::path>> m_Files;
  std::vector<fs::path> m_Folders;
};

// Adds the description first, then the generated entries, then the files, each read whole into
// memory and stored under its path relative to `source`. It stops at the first failure and leaves
// the partial file to Staging.
Status WriteArchive(const fs::path& temp, const BundleDescription& description,
                    const std::vector<std::pair<std::string, std::string>>& generated,
                    const fs::path& source, const std::vector<std::string>& files) {
  Result<std::unique_ptr<ZipWriter>> created = ZipWriter::Create(temp);
  if (!created) {
    return created.failure();
  }
  ZipWriter& zip = **created;
  if (Status added = zip.Add(kBundleDescriptionEntry, BundleDescriptionToJson(description), true);
      !added) {
    return added;
  }
  for (const auto& [entry, data] : generated) {
    if (Status added = zip.Add(entry, data, true); !added) {
      return added;
    }
  }
  for (const std::string& file : files) {
    Result<std::string> data = ReadWholeFile(source / file);
    if (!data) {
      return Fail(fmt::format("{} cannot be read", file));
    }
    if (Status added = zip.Add(file, std::move(*data), WorthCompressing(file)); !added) {
      return added;
    }
  }
  return zip.Close();
}

}  // namespace

Result<std::vector<std::string>> PackBundles(const fs::path& source, const fs::path& output,
                                             const PackProgress& progress,
                                             const ComponentTypeCheck& isComponentType) {
  auto report = [&](std::string_view phase, std::size_t done, std::size_t total,
                    std::string_view item) {
    if (progress) {
      progress(phase, done, total, item);
    }
  };
  Result<PackPlan> plan = PlanPack(
      source,
      [&](const std::string& file, std::size_t done, std::size_t total) {
        report("checking", done, total, file);
      },
      isComponentType);
  if (!plan) {
    return plan.failure();
  }
  std::error_code ec;
  if (fs::exists(output, ec) && !fs::is_directory(output, ec)) {
    return Fail(fmt::format("{} is not a folder", output.string()));
  }

  Staging staging;
  // One step more than there are bundles, for the manifest. With 3 bundles the loop reports 0, 1
  // and 2 of 4, the manifest 3 of 4, and the last call 4 of 4.
  const std::size_t total = plan->bundles.size() + 1;
  std::size_t done = 0;
  std::vector<std::string> written;
  for (const PackedBundle& bundle : plan->bundles) {
    report("writing", done++, total, bundle.description.name);
    const Result<fs::path> temp = staging.Prepare(output / bundle.description.name);
    if (!temp) {
      return Fail(fmt::format("bundle {}: {}", bundle.description.name, temp.error()));
    }
    if (Status archived = WriteArchive(*temp, bundle.description, {}, source, bundle.files);
        !archived) {
      return Fail(fmt::format("bundle {}: {}", bundle.description.name, archived.error()));
    }
    written.push_back(bundle.description.name);
  }
  report("writing", done++, total, kManifestBundleName);
  BundleDescription manifest;
  manifest.name = std::string(kManifestBundleName);
  // The asset points at the entry manifest.json, which WriteArchive gets below as generated data;
  // the two names must stay equal.
  manifest.assets.push_back({std::string(kManifestAssetName), AssetKind::Text, "manifest.json",
                             nlohmann::json::object()});
  const Result<fs::path> temp = staging.Prepare(output / std::string(kManifestBundleName));
  if (!temp) {
    return temp.failure();
  }
  if (Status archived =
          WriteArchive(*temp, manifest, {{"manifest.json", plan->manifest.ToJson()}}, source, {});
      !archived) {
    return archived.failure();
  }
  // Runs once the manifest is written too, so a failure while writing an archive replaces no
  // existing bundle.
  if (Status committed = staging.Commit(); !committed) {
    return committed.failure();
  }
  report("writing", done, total, "done");
  return written;
}

}  // namespace engine
