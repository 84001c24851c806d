#include "app/apk_content.h"

#include <zip.h>

#include <cstdlib>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/files/atomic_file.h"

namespace app {
namespace {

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
  if (!m_Folder.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(m_Folder, ec);
  }
}

engine::Status ApkContent::Open(const std::filesystem::path& package) {
  int code = 0;
  std::unique_ptr<zip_t, decltype(&zip_close)> archive(zip_open(package.c_str(), ZIP_RDONLY, &code),
                                                       &zip_close);
  if (!archive) {
    zip_error_t why;
    zip_error_init_with_code(&why, code);
    engine::Failure failure =
        engine::Fail(package.string() + " is not a readable package: " + zip_error_strerror(&why));
    zip_error_fini(&why);
    return failure;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "morna-apk-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) {
    return engine::Fail("cannot make a folder to unpack " + package.string());
  }
  m_Folder = pattern;

  const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const char* raw = zip_get_name(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (raw == nullptr) {
      continue;
    }
    const std::string_view name(raw);
    if (name.starts_with("assets/") || name.ends_with("/")) {
      continue;  // read in place
    }
    if (!SafeEntryName(name)) {
      return engine::Fail(package.string() + ": entry " + std::string(name) +
                          " would leave the package");
    }
    zip_stat_t stat;
    zip_file_t* file = zip_fopen_index(archive.get(), static_cast<zip_uint64_t>(i), 0);
    if (file == nullptr ||
        zip_stat_index(archive.get(), static_cast<zip_uint64_t>(i), 0, &stat) != 0) {
      if (file != nullptr) {
        zip_fclose(file);
      }
      return engine::Fail(package.string() + ": cannot read entry " + std::string(name));
    }
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
    zip_fclose(file);
    if (read != static_cast<zip_int64_t>(stat.size)) {
      return engine::Fail(package.string() + ": cannot read entry " + std::string(name));
    }
    const std::filesystem::path target = m_Folder / name;
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);
    if (engine::Status written =
            engine::WriteFileAtomically(target, bytes, engine::Durability::Process);
        !written) {
      return written;
    }
  }
  return engine::Ok();
}

}  // namespace app
