/*
 * Holds facts about the host and the run, such as platform, screen size, paths and the quit
 * request, in one AppState record. The getters and setters work on that record and do not ask the
 * operating system, so the defaults stand until a setter has run. OpenURL and Quit likewise only
 * record what was asked for, and Reset puts the whole record back to its defaults.
 */
#include "engine/app/application.h"

#include <stdexcept>
#include <utility>

#include "engine/context/context.h"
#include "engine/log/log.h"

namespace engine {
namespace {

struct AppState {
  Platform platform = Platform::Desktop;
  std::string version = "1.0.0";
  std::string deviceModel = "desktop";
  int screenWidth = 1080;
  int screenHeight = 1920;
  SystemLanguage language = SystemLanguage::English;
  NetworkReachability reachability = NetworkReachability::ViaLocalArea;
  std::string persistentDataPath;
  std::string dataPath;
  std::vector<std::string> openedUrls;
  std::string clipboard;
  bool quitRequested = false;
  int quitExitCode = 0;
};

AppState& State() {
  return HotState<AppState>::Get();  // screen size and quit flag: read every frame
}

// Lets a caller append "/file" without doubling the slash: "/data//" becomes "/data", while "/"
// stays as the root and an empty path stays empty.
std::string StripTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') {
    path.pop_back();
  }
  return path;
}

}  // namespace

Platform Application::platform() {
  return State().platform;
}
void Application::setPlatform(Platform platform) {
  State().platform = platform;
}
bool Application::isMobilePlatform() {
  return State().platform == Platform::Android || State().platform == Platform::IOS;
}
bool Application::isEditor() {
  return State().platform == Platform::Editor;
}

// The reference is to the stored string and shows the new value after setVersion, so copy it to
// keep the old one.
const std::string& Application::version() {
  return State().version;
}
void Application::setVersion(std::string version) {
  State().version = std::move(version);
}
const std::string& Application::deviceModel() {
  return State().deviceModel;
}
void Application::setDeviceModel(std::string model) {
  State().deviceModel = std::move(model);
}

int Application::screenWidth() {
  return State().screenWidth;
}
int Application::screenHeight() {
  return State().screenHeight;
}
void Application::setScreenSize(int width, int height) {
  // Checked before either write, so a refused size leaves both old values in place.
  if (width <= 0 || height <= 0) {
    throw std::invalid_argument("screen size must be positive, got " + std::to_string(width) + "x" +
                                std::to_string(height));
  }
  State().screenWidth = width;
  State().screenHeight = height;
}

SystemLanguage Application::systemLanguage() {
  return State().language;
}
void Application::setSystemLanguage(SystemLanguage language) {
  State().language = language;
}
NetworkReachability Application::internetReachability() {
  return State().reachability;
}
void Application::setInternetReachability(NetworkReachability reachability) {
  State().reachability = reachability;
}

const std::string& Application::persistentDataPath() {
  return State().persistentDataPath;
}
void Application::setPersistentDataPath(std::string path) {
  State().persistentDataPath = StripTrailingSlashes(std::move(path));
}
const std::string& Application::dataPath() {
  return State().dataPath;
}
void Application::setDataPath(std::string path) {
  State().dataPath = StripTrailingSlashes(std::move(path));
}

void Application::OpenURL(std::string_view url) {
  if (url.empty()) {
    log::Warning("open url: empty address ignored");
    return;
  }
  log::Info("open url: " + std::string(url));
  // The list keeps repeated addresses and grows until Reset.
  State().openedUrls.emplace_back(url);
}
const std::vector<std::string>& Application::openedUrls() {
  return State().openedUrls;
}

std::string Application::clipboard() {
  return State().clipboard;
}
void Application::setClipboard(std::string text) {
  State().clipboard = std::move(text);
}

// Does not end the process. The last call wins: Quit(3) followed by Quit() leaves the code 0.
void Application::Quit(std::optional<int> exitCode) {
  State().quitRequested = true;
  State().quitExitCode = exitCode.value_or(0);
}
// Also 0 before any Quit, so test quitRequested first.
int Application::quitExitCode() {
  return State().quitExitCode;
}
bool Application::quitRequested() {
  return State().quitRequested;
}

// Assigning a fresh record also covers fields added later, as long as they have a default in
// AppState.
void Application::Reset() {
  State() = AppState{};
}

}  // namespace engine
