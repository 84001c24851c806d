// An Android application package (.apk, a zip) as the game folder of a desktop run: its
// entries outside assets/ (project.json, scenes, built-in resources, settings) are unpacked
// into a temporary folder that the run reads, while the packed content stays inside the
// package and is read the Android way (jar:file://PACKAGE!/assets/...).
#pragma once

#include <filesystem>
#include <string>

#include "engine/common/result.h"

namespace app {

class ApkContent {
 public:
  ApkContent() = default;
  ~ApkContent();  // removes the temporary folder
  ApkContent(const ApkContent&) = delete;
  ApkContent& operator=(const ApkContent&) = delete;

  // Unpacks `package`; a failure is one line. An entry whose name is absolute or has a ".."
  // part is refused.
  engine::Status Open(const std::filesystem::path& package);
  const std::filesystem::path& folder() const { return m_Folder; }

 private:
  std::filesystem::path m_Folder;
};

}  // namespace app
