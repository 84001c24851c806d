// CAppConst: the application's constants, the settings that the start-up sequence may
// overwrite, and the storage paths derived from the platform and the storage folders.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class CAppConst {
 public:
  // Constants, fixed when the program is built.
  static constexpr bool DEBUG_MODE = false;
  static constexpr std::int32_t UPDATE_MODE = 2;
  static constexpr bool ENCODE_LUA = false;
  static constexpr std::string_view APP_NAME = "morna";
  static constexpr std::int32_t GAME_FRAME = 45;
  static constexpr std::string_view RES_MUSIC_PREFIX = "music_";
  static constexpr std::string_view RES_SOUND_PREFIX = "sound_";

  // The DES key the scripts use. It is a setting (see below) so that a team ships its own
  // key instead of the compiled-in default; it stays read-only for scripts.
  static const std::string& ENCODE_KEY() { return s_EncodeKey; }

  // Settings, writable by the host and the scripts.
  static inline std::string DYNAMIC_PARAM_URL;
  static inline bool REVIEW_STATE = false;
  static inline std::string UPDATE_URL;
  static inline std::string GAME_SERVER_URL;
  // Whether a downloaded hot-update file must match the MD5 its file list names (off by
  // default: the list's MD5 then only decides what to download).
  static inline bool HOTUPDATE_VERIFY_MD5 = false;
  // A hot-update request slower than HOTUPDATE_LOW_SPEED_BYTES bytes per second for
  // HOTUPDATE_LOW_SPEED_SECONDS seconds fails, so a stalled server cannot hold the start.
  static inline std::int64_t HOTUPDATE_LOW_SPEED_BYTES = 1024;
  static inline std::int64_t HOTUPDATE_LOW_SPEED_SECONDS = 15;
  // The largest remote files.txt the hot update accepts, in bytes.
  static inline std::int64_t HOTUPDATE_MAX_LIST_BYTES = 64 << 20;
  // The largest asset a bundle may hold, uncompressed, in bytes (1 GiB by default). An entry's
  // header is checked against it before anything is read, so a small hostile bundle cannot
  // claim gigabytes of memory.
  static inline std::int64_t BUNDLE_MAX_ENTRY_BYTES = std::int64_t{1} << 30;

  // Storage paths, computed on every read from the engine's storage folders.
  static std::string AssetBundleRootPath();  // W/morna/
  static std::string LuaFilePath();          // W/morna/lua/
  static std::string DataFileFolderPath();   // W/data
  static std::string AppContentPath();       // packed content, by platform, ends with "/"
  static std::string RealHotUpdateUrl();     // UPDATE_URL + "?" + UTC milliseconds
  static void setRealHotUpdateUrl(std::string value) { UPDATE_URL = std::move(value); }

  // --- configuration of the settings (not exposed to scripts) ---

  // The names that settings.json and --set accept.
  static const std::vector<std::string_view>& SettingNames();
  // Puts every setting back to its compiled-in default.
  static void ResetSettings();
  // Sets one setting by name from text. Returns an error message, or "" on success; on an
  // error nothing changes.
  static std::string ApplySetting(std::string_view name, std::string_view value);
  // Applies a JSON object of settings (D/settings.json). A missing file is not an error.
  // Each bad entry gives one error line and is skipped; a file that is not a JSON object
  // gives one error line and changes nothing. Returns false if anything was rejected.
  static bool ApplySettingsFile(const std::filesystem::path& file);

  // The ad-link access code that identifies the game to the ad-link service.
  static const std::string& adLinkCode() { return s_AdLinkCode; }
  // The ad-link service's address without its query (the code is appended to it).
  static const std::string& adLinkService() { return s_AdLinkService; }

 private:
  friend class HostContext;  // keeps the outer context's settings while it is current
  static void RebuildDynamicParamUrl();

  static inline std::string s_EncodeKey;
  static inline std::string s_AdLinkCode;
  static inline std::string s_AdLinkService;
};

}  // namespace host
