// Application: what the engine reports about the running application (platform, version,
// device, screen, language, network, storage folders, URLs, clipboard, quit). The state is
// one process-wide object: `morna run` fills it at start, tests set it and call Reset().
// Main thread only.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/app/platform.h"
#include "engine/app/system_language.h"

namespace engine {

class Application {
 public:
  static Platform platform();
  static void setPlatform(Platform platform);
  // Android or iOS.
  static bool isMobilePlatform();
  static bool isEditor();

  static const std::string& version();
  static void setVersion(std::string version);
  static const std::string& deviceModel();
  static void setDeviceModel(std::string model);

  static int screenWidth();
  static int screenHeight();
  // Both sides must be positive; throws std::invalid_argument otherwise.
  static void setScreenSize(int width, int height);

  static SystemLanguage systemLanguage();
  static void setSystemLanguage(SystemLanguage language);
  static NetworkReachability internetReachability();
  static void setInternetReachability(NetworkReachability reachability);

  // The writable storage folder, without a trailing "/".
  static const std::string& persistentDataPath();
  // A trailing "/" (or several) is stripped; "/" itself stays.
  static void setPersistentDataPath(std::string path);
  // The read-only data folder of the game, without a trailing "/".
  static const std::string& dataPath();
  static void setDataPath(std::string path);

  // Opens an address in the browser or store. On a desktop it logs the info line
  // "open url: ADDRESS" and records the address; an empty address is ignored with a warning.
  static void OpenURL(std::string_view url);
  // Addresses opened since the last Reset, oldest first.
  static const std::vector<std::string>& openedUrls();

  // The system clipboard; kept inside the process on a desktop.
  static std::string clipboard();
  static void setClipboard(std::string text);

  // Asks the frame loop to stop after the current frame; the process ends with `exitCode`
  // (0 when not given), so a script can tell a CI run that it failed.
  static void Quit(std::optional<int> exitCode = std::nullopt);
  static bool quitRequested();
  static int quitExitCode();

  // Back to the defaults: Desktop, version "1.0.0", model "desktop", 1080x1920, English,
  // ViaLocalArea, empty paths, no opened URLs, empty clipboard, no quit request.
  static void Reset();
};

}  // namespace engine
