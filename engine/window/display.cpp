/*
 * Draws a run's frames into an SDL surface and hands that surface to a PNG file or a window. Start
 * stores the options, loads the libraries, opens the window if one is wanted and hooks EndOfFrame,
 * which then draws, saves and presents. Every path to a picture goes through Draw, which sets up
 * the libraries and font once, then a surface, renderer and painter of the current screen size,
 * then paints. All functions share the one DisplayState that State() returns.
 */
#include "engine/window/display.h"

#include <fmt/format.h>

#include <memory>
#include <system_error>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/gui/gui.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/sdl/sdl_library.h"
#include "engine/sdl/ttf_library.h"
#include "engine/ui/text_metrics.h"
#include "engine/window/font_library.h"
#include "engine/window/painter.h"
#include "engine/window/png_file.h"
#include "engine/window/sdl_window.h"
#include "engine/window/texture_cache.h"

namespace engine::display {
namespace {

// Owns the raw surface and renderer, which only ReleaseTarget frees. The painter keeps a plain
// pointer to the font library, so `fonts` must outlive it.
struct DisplayState {
  DisplayOptions options;
  bool drawing = false;             // set up for drawing (a window or screenshots were asked for)
  const SdlLibrary* sdl = nullptr;  // loaded when the drawing starts
  std::shared_ptr<FontLibrary> fonts;
  std::shared_ptr<SdlWindow> window;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  std::unique_ptr<Painter> painter;
  long long uploadsBefore = 0;  // uploads of painters replaced by a screen-size change
  long long frames = 0;
  long long framesDrawn = 0;
  std::string clipboard;

  // The order matters: the painter's destructor destroys textures through the renderer, and the
  // renderer draws into the surface, so each goes before what it depends on. The upload count is
  // saved first because it dies with the painter.
  void ReleaseTarget() {
    if (painter) {
      uploadsBefore += painter->textures().uploadCount();
    }
    painter.reset();
    if (renderer != nullptr) {
      sdl->DestroyRenderer(renderer);
      renderer = nullptr;
    }
    if (surface != nullptr) {
      sdl->FreeSurface(surface);
      surface = nullptr;
    }
  }
  void Shutdown() {
    if (window) {
      Input::RemoveSource(window);
    }
    ReleaseTarget();
    window.reset();
  }
  ~DisplayState() { Shutdown(); }
};

DisplayState& State() {
  return CurrentState<DisplayState>();
}

// SDL2 and SDL2_ttf, loaded the first time something is drawn; fails when either library or
// one of its functions is missing.
Status LoadLibraries(DisplayState& s) {
  if (s.sdl != nullptr) {
    return Ok();
  }
  const Result<const SdlLibrary*> sdl = SdlLibrary::Get();
  if (!sdl) {
    return Fail("cannot draw: " + sdl.error());
  }
  if (const Result<const TtfLibrary*> ttf = TtfLibrary::Get(); !ttf) {
    return Fail("cannot draw texts: " + ttf.error());
  }
  // Set only after both libraries have loaded, so a non-null `sdl` means SDL2_ttf is there too.
  s.sdl = *sdl;
  return Ok();
}

// The libraries, the font, the metrics and the GUI pass, once per run.
Status StartDrawing(DisplayState& s) {
  if (s.drawing) {
    return Ok();
  }
  if (const Status loaded = LoadLibraries(s); !loaded) {
    return loaded;
  }
  // Set before the font is opened: a font that fails does not stop the drawing and is not tried
  // again on the next frame.
  s.drawing = true;
  s.fonts = std::make_shared<FontLibrary>(s.options.fontFile);
  if (s.fonts->Open()) {
    SetTextMetrics(s.fonts);
  }
  gui::Enable(s.fonts->available() ? s.options.fontFile : std::filesystem::path());
  return Ok();
}

// A surface and software renderer of the current screen size.
bool EnsureTarget(DisplayState& s) {
  const int w = Application::screenWidth(), h = Application::screenHeight();
  // While the size stays the same the target is kept, and with it the textures already uploaded. A
  // size change rebuilds all of it, and the new painter uploads its textures again.
  if (s.surface != nullptr && s.surface->w == w && s.surface->h == h) {
    return true;
  }
  s.ReleaseTarget();
  const SdlLibrary& sdl = *s.sdl;
  s.surface = sdl.CreateRGBSurfaceWithFormat(0, w, h, 32, kTextureFormat);
  if (s.surface != nullptr) {
    s.renderer = sdl.CreateSoftwareRenderer(s.surface);
  }
  // Catches both failures, since without a surface the renderer was never created. The error text
  // is read before ReleaseTarget makes further SDL calls, and ReleaseTarget frees a surface left
  // without a renderer.
  if (s.renderer == nullptr) {
    log::Error(std::string("cannot draw: ") + sdl.GetError());
    s.ReleaseTarget();
    return false;
  }
  sdl.SetRenderDrawBlendMode(s.renderer, SDL_BLENDMODE_BLEND);
  s.painter = std::make_unique<Painter>(sdl, s.renderer, w, h, s.fonts.get());
  return true;
}

bool Draw(DisplayState& s) {
  if (const Status started = StartDrawing(s); !started) {
    log::Error(started.error());
    return false;
  }
  if (!EnsureTarget(s)) {
    return false;
  }
  s.painter->DrawFrame();
  ++s.framesDrawn;
  return true;
}

void EndOfFrame() {
  DisplayState& s = State();
  ++s.frames;
  // The counter has already been raised, so the first frame is 1. With screenshotEvery at 30,
  // frames 30, 60 and 90 are saved, the first as frame-000030.png.
  const bool every = s.options.screenshotEvery > 0 && s.frames % s.options.screenshotEvery == 0;
  // Without a window, frames between two screenshots are counted but not drawn, so `framesDrawn`
  // can lag behind `frames`.
  if (!s.window && !every) {
    return;
  }
  if (!Draw(s)) {
    return;
  }
  if (every) {
    const auto file = s.options.screenshotFolder / fmt::format("frame-{:06}.png", s.frames);
    if (const Status written = WritePng(*s.sdl, *s.surface, file); !written) {
      log::Error(written.error());
    }
  }
  if (s.window) {
    s.window->Present(*s.surface);
    if (const std::string& text = Application::clipboard(); text != s.clipboard) {
      s.clipboard = text;
      s.window->SetClipboard(text);
    }
  }
}

}  // namespace

Status Start(const DisplayOptions& options) {
  DisplayState& s = State();
  // Stored even when nothing is asked for, because Finish and a later SaveScreenshot read the
  // options from the state.
  s.options = options;
  if (!options.window && !options.screenshot && options.screenshotEvery <= 0) {
    return Ok();
  }
  // The libraries first: without them nothing below can work, and the reason is one line.
  if (const Status loaded = LoadLibraries(s); !loaded) {
    return loaded;
  }
  if (options.screenshotEvery > 0) {
    std::error_code ec;
    std::filesystem::create_directories(options.screenshotFolder, ec);
    if (ec) {
      return Fail("cannot create the screenshot folder " + options.screenshotFolder.string() +
                  ": " + ec.message());
    }
  }
  if (options.window) {
    auto window = SdlWindow::Open(Application::screenWidth(), Application::screenHeight());
    if (!window) {
      return Fail(window.error());
    }
    s.window = *window;
    Input::AddSource(s.window);
  }
  if (const Status started = StartDrawing(s); !started) {
    return started;
  }
  // Hooked last, so a Start that fails above does not get as far as installing the per-frame
  // drawing.
  Runtime::EnsureHook(FramePhase::EndOfFrame, &EndOfFrame);
  return Ok();
}

Status Finish() {
  DisplayState& s = State();
  if (!s.options.screenshot) {
    return Ok();
  }
  return SaveScreenshot(*s.options.screenshot);
}

// With a window, EndOfFrame draws each frame, so the surface is current and is written as it is.
// Without one, the surface may be missing or date from an earlier periodic screenshot, so the
// frame is drawn again.
Status SaveScreenshot(const std::filesystem::path& file) {
  DisplayState& s = State();
  // A window has drawn the last frame already; otherwise it is drawn now.
  if (!(s.window && s.surface != nullptr && s.framesDrawn > 0) && !Draw(s)) {
    return Fail("cannot draw the screenshot " + file.string());
  }
  return WritePng(*s.sdl, *s.surface, file);
}

long long textureUploads() {
  const DisplayState& s = State();
  return s.uploadsBefore + (s.painter ? s.painter->textures().uploadCount() : 0);
}

long long framesDrawn() {
  return State().framesDrawn;
}

}  // namespace engine::display
