/*
 * Unpacks the entries of a package outside assets/ into a fresh temporary folder and removes that
 * folder when the object ends. Open does the work in one pass and stops at the first entry it
 * cannot accept, read or write.
 */
#include "app/apk_content.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/assets/zip_archive.h"
#include "engine/files/atomic_file.h"

namespace app {
namespace {

// Compares whole path parts: "a/../b" is refused while "a..b" passes. A backslash is refused
// anywhere in the name.
bool SafeEntryName(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\\') != std::string_view::npos) {
    return false;
  }
  for (const auto& part : std::filesystem::path(name)) {
    if (part == "..") {
      return false;
    }
  }
  return true;
}

}  // namespace

ApkContent::~ApkContent() {
  // Empty when Open never got as far as making a folder, so there is nothing to remove.
  if (!m_Folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_Folder, ec);
  }
}

engine::Status ApkContent::Open(const std::filesystem::path& package) {
  // The zip reader refuses entries whose headers declare more than they can hold, so a damaged
  // package is an error and not an allocation of whatever size it claims.
  engine::Result<std::unique_ptr<engine::ZipReader>> archive = engine::ZipReader::Open(package);
  if (!archive) {
    return engine::Fail(package.string() + " is not a readable package: " + archive.error());
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "morna-apk-XXXXXX").string();
  // mkdtemp replaces the X's inside the buffer, so `pattern` holds the real folder name
  // afterwards.
  if (mkdtemp(pattern.data()) == nullptr) {
    return engine::Fail("cannot make a folder to unpack " + package.string());
  }
  // Set before unpacking, so the destructor also clears what a failed Open left behind.
  m_Folder = pattern;

  for (const std::string& name : (*archive)->EntryNames()) {
    if (name.starts_with("assets/") || name.ends_with("/")) {
      continue;  // read in place
    }
    if (!SafeEntryName(name)) {
      return engine::Fail(package.string() + ": entry " + name + " would leave the package");
    }
    const engine::Result<std::string> bytes = (*archive)->Read(name);
    if (!bytes) {
      return engine::Fail(package.string() + ": cannot read entry " + name + " (" + bytes.error() +
                          ")");
    }
    // Parent folders are made from the file names, which is why folder entries can be skipped
    // above.
    const std::filesystem::path target = m_Folder / name;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (engine::Status written =
            engine::WriteFileAtomically(target, *bytes, engine::Durability::Process);
        !written) {
      return written;
    }
  }
  return engine::Ok();
}

}  // namespace app
