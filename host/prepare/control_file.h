// The hot-update control file update_control.txt: which lines a platform reads (1, 3 and 5 on
// Android and in the editor, 2, 4 and 6 on iOS) and what they give: the remote version code
// and store-update mode, the base address of the downloadable files (and so the address of the
// remote file list), and the store address for the update popups.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/app/platform.h"

namespace host {

// The values the control file sets (fields of the preparation sequence).
struct HotUpdateInfo {
  std::string serverVersionCode;       // m_ServerVersionCode
  std::int32_t forcedUpdateState = 0;  // m_ForcedUpdateState: 0 none, 1 optional, else forced
  std::string hotUpdateResUrl;         // m_HotUpdateResUrl
  std::string hotUpdateFilesUrl;       // m_HotUpdateFilesUrl = base + "/files.txt"
  std::string appStoreUrl;             // m_AppStoreUrl
};

// Parses a control file's text into `info` (ResoveServerInfo). An empty text changes nothing
// and logs nothing. Otherwise, on Android and in the editor: the info line "热更新文件：" + text,
// then lines 1, 3, 5; on iOS lines 2, 4, 6; on other platforms nothing is taken. A missing line
// or field, or a mode that is not a number, gives version "1.0.0.0" and mode 0 with the error
// line "解析服务器热更信息文件出错 : " + why (values taken before the failure stay). Then the
// error-level line "热更新地址:" + the base address. The base address loses every "\r"; the
// store address is kept exactly as written.
void ResolveServerInfo(std::string_view text, engine::Platform platform, HotUpdateInfo& info);

}  // namespace host
