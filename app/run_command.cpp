#include "app/run_command.h"

#include <fmt/format.h>

#include <unistd.h>

#include <charconv>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string_view>

#include "app/apk_content.h"
#include "app/dev_content_sync.h"
#include "app/frame_pacer.h"
#include "app/project.h"
#include "app/run_log_sinks.h"
#include "app/scene_loading.h"
#include "app/terminal_progress.h"
#include "engine/app/application.h"
#include "engine/app/platform.h"
#include "engine/app/system_language.h"
#include "engine/assets/builtin_resources.h"
#include "engine/assets/bundle.h"
#include "engine/assets/scene_object_template.h"
#include "engine/audio/audio_system.h"
#include "engine/base/scene.h"
#include "engine/context/context.h"
#include "engine/files/folder_lock.h"
#include "engine/log/log.h"
#include "engine/log/sinks.h"
#include "engine/loop/runtime.h"
#include "engine/lua/env.h"
#include "engine/native/java_simulator.h"
#include "engine/native/notification_service.h"
#include "engine/physics/layers.h"
#include "engine/prefs/prefs.h"
#include "engine/ui/input_script.h"
#include "engine/window/display.h"
#include "host/core/app_const.h"
#include "host/core/framework.h"
#include "host/core/host_context.h"
#include "host/prepare/game_prepared_mgr.h"
#include "host/script/host_setup.h"
#include "host/script/script_host.h"

namespace app {
namespace {

// A folder name made from the project's name: nothing in it can reach outside the parent.
std::string SafeFolderName(const std::string& name) {
  std::string out;
  for (char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '_' || c == '.';
    out += plain ? c : '_';
  }
  if (out.empty() || out == "." || out == "..") {
    out = "game";
  }
  return out;
}

std::filesystem::path DefaultStorage(const std::string& projectName) {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  return base / "morna" / SafeFolderName(projectName);
}

// One side of a screen size: a plain decimal number of pixels within 1..kMaxScreenSide.
bool ParseScreenSide(std::string_view text, int& side) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1 ||
      value > kMaxScreenSide) {
    return false;
  }
  side = value;
  return true;
}

bool ParseScreen(const std::string& text, int& width, int& height) {
  const auto x = text.find_first_of("xX");
  int w = 0, h = 0;
  if (x == std::string::npos || !ParseScreenSide(std::string_view(text).substr(0, x), w) ||
      !ParseScreenSide(std::string_view(text).substr(x + 1), h)) {
    return false;
  }
  width = w;
  height = h;
  return true;
}

// --dt: a finite number of seconds in (0, FramePacer::kMaxFixedDt]. (A bare positive check
// lets NaN through, and a huge step overflows the wall-clock wait.)
std::string CheckFixedDt(const std::string& text) {
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(value) || value <= 0.0 ||
      value > FramePacer::kMaxFixedDt) {
    return fmt::format("takes seconds greater than 0 and at most {}: {}", FramePacer::kMaxFixedDt,
                       text);
  }
  return {};
}

// Set by SIGINT/SIGTERM: the run ends after the current frame, as a quit request does. A
// script running at that moment gets a script error, so an endless loop ends too.
volatile std::sig_atomic_t s_StopRequested = 0;
void RequestStop(int) {
  s_StopRequested = 1;
  engine::LuaEnv::InterruptRunning();
}

bool Fail(const std::string& line) {
  engine::log::Error(line);
  return false;
}

// A path as scripts see it in the application's paths: absolute, without "." and ".."
// segments and without a trailing separator.
std::filesystem::path AbsoluteNormal(const std::filesystem::path& path) {
  std::error_code ec;
  std::filesystem::path normal = std::filesystem::absolute(path, ec).lexically_normal();
  if (!normal.has_filename() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

// Whether `inner` is `outer` or lies below it; both are absolute and normal.
bool IsSameOrBelow(const std::filesystem::path& inner, const std::filesystem::path& outer) {
  auto in = inner.begin();
  for (auto out = outer.begin(); out != outer.end(); ++out, ++in) {
    if (out->empty()) {
      continue;  // the empty last element of a path that ends in a separator
    }
    if (in == inner.end() || *in != *out) {
      return false;
    }
  }
  return true;
}

// Everything before the first frame. On failure one error line has been logged.
bool Prepare(const RunOptions& options, ProjectConfig& project, ApkContent& apk,
             std::unique_ptr<engine::FolderLock>& storageLock) {
  std::error_code ec;
  const std::filesystem::path gameDir = AbsoluteNormal(options.gameDir);
  if (options.audio != "null" && options.audio != "sdl") {
    return Fail("unknown audio output " + options.audio + " (null or sdl)");
  }
  auto platform = engine::ParsePlatform(options.platform);
  if (!platform) {
    return Fail("unknown platform " + options.platform + " (android, ios, editor or desktop)");
  }

  // Where project.json, the scenes, the built-in resources and settings.json are read from:
  // the game folder itself, or an application package unpacked for this run.
  std::filesystem::path contentDir = gameDir;
  if (std::filesystem::is_regular_file(gameDir, ec)) {
    if (*platform != engine::Platform::Android) {
      return Fail("an application package runs with --platform android: " + gameDir.string());
    }
    if (const engine::Status unpacked = apk.Open(gameDir); !unpacked) {
      return Fail(unpacked.error());
    }
    contentDir = apk.folder();
  } else if (!std::filesystem::is_directory(gameDir, ec)) {
    return Fail("game folder not found: " + options.gameDir.string());
  }

  engine::Result<ProjectConfig> loaded = LoadProject(contentDir);
  if (!loaded) {
    return Fail(loaded.error());
  }
  project = *loaded;
  if (contentDir != gameDir && project.name == contentDir.filename().string()) {
    project.name = gameDir.stem().string();
  }

  using engine::Application;
  Application::Reset();
  Application::setPlatform(*platform);
  Application::setVersion(project.version);
  Application::setDeviceModel(options.deviceModel.empty() ? project.deviceModel
                                                          : options.deviceModel);
  int width = project.screenWidth, height = project.screenHeight;
  if (!options.screen.empty() && !ParseScreen(options.screen, width, height)) {
    return Fail(fmt::format("--screen takes WIDTHxHEIGHT, each 1 to {}, such as 1080x1920: {}",
                            kMaxScreenSide, options.screen));
  }
  Application::setScreenSize(width, height);

  const std::string& languageName = options.language.empty() ? project.language : options.language;
  if (languageName.empty()) {
    Application::setSystemLanguage(engine::DetectSystemLanguage());
  } else if (auto language = engine::ParseSystemLanguage(languageName)) {
    Application::setSystemLanguage(*language);
  } else {
    std::string names;
    for (const auto& [value, name] : engine::EnumNames<engine::SystemLanguage>::values) {
      if (value != engine::SystemLanguage::Unknown) {
        names += (names.empty() ? "" : ", ") + std::string(name);
      }
    }
    return Fail("unknown language " + languageName + " (one of " + names + ")");
  }

  const std::filesystem::path storage =
      options.storage ? AbsoluteNormal(*options.storage) : DefaultStorage(project.name);
  if (options.fresh) {
    // Only the folder's contents go; a folder that holds more than a game's storage (a file
    // system root, the home folder) is never emptied.
    // Nor one that holds the game itself: emptying it would delete what is about to run.
    const char* home = std::getenv("HOME");
    const auto canonical = std::filesystem::weakly_canonical(storage, ec);
    if (canonical == canonical.root_path() ||
        (home != nullptr && canonical == std::filesystem::weakly_canonical(home, ec))) {
      return Fail("--fresh refuses to empty " + canonical.string());
    }
    const auto game = std::filesystem::weakly_canonical(gameDir, ec);
    if (ec || IsSameOrBelow(game, canonical)) {
      return Fail("--fresh refuses to empty " + canonical.string() + ": it holds the game " +
                  game.string());
    }
  }
  std::filesystem::create_directories(storage, ec);
  if (ec) {
    return Fail("cannot create the storage folder " + storage.string() + ": " + ec.message());
  }
  // One run per storage folder: a second one would race the first's extraction and writes
  // (and a --fresh would empty the folder under it).
  engine::Result<std::unique_ptr<engine::FolderLock>> locked = engine::FolderLock::Acquire(storage);
  if (!locked) {
    return Fail("cannot use the storage folder: " + locked.error());
  }
  storageLock = std::move(*locked);
  if (options.fresh) {
    for (const auto& entry : std::filesystem::directory_iterator(storage, ec)) {
      if (entry.path().filename() == engine::FolderLock::kFileName) {
        continue;  // this run's own lock
      }
      std::filesystem::remove_all(entry.path(), ec);
      if (ec) {
        return Fail("--fresh: cannot remove " + entry.path().string() + ": " + ec.message());
      }
    }
    ec.clear();
  }
  Application::setDataPath(gameDir.string());
  Application::setPersistentDataPath(storage.string());

  host::CAppConst::ResetSettings();
  host::CAppConst::ApplySettingsFile(contentDir / "settings.json");
  for (const std::string& setting : options.settings) {
    const auto eq = setting.find('=');
    if (eq == std::string::npos) {
      return Fail("--set takes NAME=VALUE: " + setting);
    }
    if (std::string bad =
            host::CAppConst::ApplySetting(setting.substr(0, eq), setting.substr(eq + 1));
        !bad.empty()) {
      return Fail("--set: " + bad);
    }
  }

  engine::Bundle::SetMaxEntryBytes(
      static_cast<std::uint64_t>(host::CAppConst::BUNDLE_MAX_ENTRY_BYTES));

  // A store that cannot be opened would silently lose every write of the run.
  if (const engine::Status opened = engine::Prefs::Open(storage / "prefs.sqlite3"); !opened) {
    return Fail("cannot start: " + opened.error());
  }
  if (options.dev && !PrepareDevelopmentRun(contentDir)) {
    return false;
  }

  if (options.sdkSim) {
    if (const engine::Status loaded = engine::native::LoadSimulation(*options.sdkSim); !loaded) {
      return Fail("--sdk-sim: " + loaded.error());
    }
  }
  engine::native::SetLaunchNotificationData(options.launchNotification);
  if (options.inputScript) {
    if (const engine::Status loaded = engine::LoadInputScript(options.inputScript->string());
        !loaded) {
      return Fail("--input: " + loaded.error());
    }
  }
  if (options.sdkRecord) {
    if (const engine::Status recording = engine::native::SetRecordFile(*options.sdkRecord);
        !recording) {
      return Fail("--sdk-record: " + recording.error());
    }
  }

  engine::SceneObjectTemplate::SetLayerNames(project.layers);
  engine::PhysicsLayers::SetNames(project.layers);
  for (const auto& [a, b] : project.ignoredLayerPairs) {
    engine::PhysicsLayers::IgnoreCollision(a, b);
  }
  host::RegisterAllComponents();
  host::SetFrameworkManagers(host::HostFrameworkManagers());

  // Opened now, so that an SDL device that cannot open says so before the first frame.
  engine::Audio().Configure(options.audio == "sdl" ? engine::AudioBackend::Sdl
                                                   : engine::AudioBackend::Null);
  engine::Audio().Open();

  engine::BuiltinResources::setRoot(contentDir != gameDir ? contentDir / "builtin"
                                                          : std::filesystem::path());
  return LoadFirstScene(contentDir, project);
}

}  // namespace

int RunGame(const RunOptions& options) {
  // An interrupt ends the run after the current frame (or before the first one).
  s_StopRequested = 0;
  engine::LuaEnv::ClearInterrupts();
  std::signal(SIGINT, &RequestStop);
  std::signal(SIGTERM, &RequestStop);
  // On a terminal, the preparation progress is one live line below the log.
  std::shared_ptr<TerminalProgress> progress;
  if (isatty(STDERR_FILENO) != 0) {
    progress = std::make_shared<TerminalProgress>();
    engine::log::ClearSinks();
    engine::log::AddSink(progress);
    host::CGamePreparedMgr::SetProgressObserver(
        [progress](const std::string& step, float fill, const std::string& text, bool done) {
          if (done) {
            progress->Finish();
          } else {
            progress->Show(step, fill, text);
          }
        });
  }
  // --dev writes a line that repeats every frame once per second; --strict counts exceptions.
  std::shared_ptr<RepeatThrottle> throttle;
  if (options.dev) {
    throttle =
        std::make_shared<RepeatThrottle>(progress ? std::shared_ptr<engine::LogSink>(progress)
                                                  : std::make_shared<engine::StderrSink>());
    engine::log::ClearSinks();
    engine::log::AddSink(throttle);
  }
  const auto exceptions = std::make_shared<ExceptionCounter>();
  engine::log::AddSink(exceptions);
  std::shared_ptr<engine::FileSink> fileSink;
  if (options.logFile) {
    try {
      fileSink = std::make_shared<engine::FileSink>(*options.logFile);
    } catch (const std::exception& e) {
      engine::log::Error(std::string("cannot open the log file: ") + e.what());
      return 1;
    }
    engine::log::AddSink(fileSink);
  }

  // The run's own state: every object, routine, hook and setting of the run lives in these
  // and goes with them, before the log sinks are taken down.
  auto engineContext = std::make_unique<engine::Context>();
  auto hostContext = std::make_unique<host::HostContext>();

  ProjectConfig project;
  ApkContent apk;
  std::unique_ptr<engine::FolderLock> storageLock;  // held until the run has ended
  if (!Prepare(options, project, apk, storageLock)) {
    if (progress || throttle) {
      engine::log::ResetSinks();
    } else {
      engine::log::RemoveSink(exceptions);
    }
    return 1;
  }

  if (const engine::Status shown = engine::display::Start(ToDisplayOptions(options.display));
      !shown) {
    engine::log::Error(shown.error());
    if (progress || throttle) {
      engine::log::ResetSinks();
    } else {
      engine::log::RemoveSink(exceptions);
    }
    return 1;
  }

  FramePacer pacer(project.frameRate, options.dt, options.fast,
                   [] { return s_StopRequested != 0; });
  for (long long frame = 0; !options.frames || frame < *options.frames; ++frame) {
    const double dt = pacer.BeginFrame();
    engine::Runtime::Step(dt);
    if (options.afterFrame) {
      options.afterFrame(frame);
    }
    if (engine::Application::quitRequested() || s_StopRequested != 0) {
      break;
    }
    pacer.EndFrame();
  }

  int exitCode = engine::Application::quitRequested() ? engine::Application::quitExitCode() : 0;
  if (const engine::Status saved = engine::display::Finish(); !saved) {
    engine::log::Error(saved.error());
    exitCode = 1;
  }

  // Script finalisers run while the objects they may read are still there.
  host::CLuaMgr::DisposeRunning();
  hostContext.reset();
  engineContext.reset();  // destroys every object, drops the simulation, closes the preferences
  if (fileSink) {
    engine::log::RemoveSink(fileSink);
  }
  if (throttle) {
    throttle->Flush();
  }
  if (options.strict && exitCode == 0 && exceptions->count() > 0) {
    engine::log::Error(fmt::format("--strict: the run logged {} exception line{}",
                                   exceptions->count(), exceptions->count() == 1 ? "" : "s"));
    exitCode = 1;
  }
  engine::log::RemoveSink(exceptions);
  if (progress) {
    progress->Finish();
    host::CGamePreparedMgr::SetProgressObserver(nullptr);
    engine::log::ResetSinks();
  } else if (throttle) {
    engine::log::ResetSinks();
  }
  // An exit status is one byte: a code outside 0-255 would wrap (256 would read as success).
  return exitCode >= 0 && exitCode <= 255 ? exitCode : 1;
}

void AddRunCommand(CLI::App& cli, int& exitCode) {
  auto options = std::make_shared<RunOptions>();
  CLI::App* run = cli.add_subcommand("run", "Run a game folder (headless unless --window)");
  run->add_option("GAME_DIR", options->gameDir,
                  "The game folder (its data folder), or an .apk with --platform android")
      ->required();
  run->add_option("--frames", options->frames, "Stop after N frames")->check(CLI::PositiveNumber);
  run->add_option("--dt", options->dt, "Fixed frame time in seconds (at most 10)")
      ->check(CLI::Validator(CheckFixedDt, "SECONDS"));
  run->add_flag("--fast", options->fast, "Do not pace frames to wall time");
  run->add_flag("--fresh", options->fresh, "Empty the storage folder before starting");
  run->add_option("--platform", options->platform, "android, ios, editor or desktop");
  run->add_option("--audio", options->audio, "Audio output: null (default) or sdl");
  run->add_option("--storage", options->storage, "The writable storage folder");
  run->add_option("--set", options->settings, "Override a setting: NAME=VALUE")
      ->allow_extra_args(false);
  run->add_option("--language", options->language, "System language by English name");
  run->add_option("--device-model", options->deviceModel, "Device model name");
  run->add_option("--screen", options->screen, "Screen size WIDTHxHEIGHT");
  run->add_option("--log", options->logFile, "Also append the log to FILE");
  run->add_option("--input", options->inputScript, "Play timed pointer events from FILE (JSON)");
  run->add_option("--sdk-sim", options->sdkSim, "Answers of the simulated Java side (JSON)");
  run->add_option("--sdk-record", options->sdkRecord, "Append every Java call to FILE");
  run->add_option("--launch-notification", options->launchNotification,
                  "Start as if opened from a notification whose data is DATA");
  AddDisplayOptions(*run, options->display);
  // Development and CI.
  run->add_flag("--dev", options->dev,
                "Development run: copy changed packed files to the bundle root on every start, "
                "name scripts after their packed sources, write a repeating line once a second");
  run->add_flag("--strict", options->strict,
                "Exit with 1 when an exception line was logged (a script error, a failed start)");
  run->callback([options, &exitCode] { exitCode = RunGame(*options); });
}

}  // namespace app
