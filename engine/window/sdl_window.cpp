/*
 * Opens one SDL window and converts between its coordinates and those of a screen whose size stays
 * fixed while the window may be resized. Viewport works out the letterbox from the current window
 * size on each call, and both Present and ToScreen go through it, so drawing and input follow the
 * same layout after a resize. Poll drains SDL's event queue into InputEvents, and m_Fingers
 * carries the touch numbers from one Poll to the next.
 */
#include "engine/window/sdl_window.h"

#include <algorithm>
#include <cmath>

#include "engine/app/application.h"
#include "engine/common/text.h"
#include "engine/loop/runtime.h"

namespace engine {

Result<std::shared_ptr<SdlWindow>> SdlWindow::Open(int width, int height) {
  const Result<const SdlLibrary*> library = SdlLibrary::Get();
  if (!library) {
    return Fail("cannot start the display: " + library.error());
  }
  const SdlLibrary& sdl = **library;
  if (sdl.InitSubSystem(SDL_INIT_VIDEO) != 0) {
    return Fail(std::string("cannot start the display: ") + sdl.GetError());
  }
  // Stays at 1 when the display size is unknown, and never enlarges. A 1080 x 1920 screen on a
  // usable area of 1920 x 1000 gets min(1, 1.6, 0.46875), so the window opens at 506 x 900.
  float scale = 1.0f;
  SDL_Rect usable;
  if (sdl.GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
    scale = std::min({1.0f, 0.9f * static_cast<float>(usable.w) / static_cast<float>(width),
                      0.9f * static_cast<float>(usable.h) / static_cast<float>(height)});
  }
  const int w = std::max(1, static_cast<int>(std::lround(static_cast<float>(width) * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(static_cast<float>(height) * scale)));
  SDL_Window* window = sdl.CreateWindow("morna", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                        h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) {
    // Copied before the shutdown call, because SDL keeps one current error text that later calls
    // may replace.
    const std::string error = sdl.GetError();
    sdl.QuitSubSystem(SDL_INIT_VIDEO);
    return Fail("cannot open the window: " + error);
  }
  return std::shared_ptr<SdlWindow>(new SdlWindow(sdl, window, width, height));
}

// Here width and height are the unscaled screen size, not the size the window was opened with; the
// coordinate conversions depend on that.
SdlWindow::SdlWindow(const SdlLibrary& sdl, SDL_Window* window, int width, int height)
    : m_Sdl(sdl), m_Window(window), m_Width(width), m_Height(height) {}

// The window has to go before the video subsystem it belongs to. The quit call balances the
// InitSubSystem in Open.
SdlWindow::~SdlWindow() {
  m_Sdl.DestroyWindow(m_Window);
  m_Sdl.QuitSubSystem(SDL_INIT_VIDEO);
}

// The smaller ratio keeps the whole screen visible and the rest is split evenly into bars. A 1080
// x 1920 screen in a 1000 x 960 window has scale 0.5, giving a 540 x 960 area at x = 230, y = 0.
// The minimum of 1 keeps ToScreen from dividing by zero.
SDL_Rect SdlWindow::Viewport() const {
  int w = 0, h = 0;
  m_Sdl.GetWindowSize(m_Window, &w, &h);
  const float scale = std::min(static_cast<float>(w) / static_cast<float>(m_Width),
                               static_cast<float>(h) / static_cast<float>(m_Height));
  const int vw = std::max(1, static_cast<int>(std::lround(static_cast<float>(m_Width) * scale)));
  const int vh = std::max(1, static_cast<int>(std::lround(static_cast<float>(m_Height) * scale)));
  return {(w - vw) / 2, (h - vh) / 2, vw, vh};
}

// Window y runs down and screen y runs up, hence the final subtraction. With the 1080 x 1920
// screen in a 1000 x 960 window, point (500, 240) becomes (540, 1440). Points on the bars are not
// clamped, so they fall outside the screen's range.
Vector2 SdlWindow::ToScreen(float windowX, float windowY) const {
  const SDL_Rect view = Viewport();
  const float x = (windowX - static_cast<float>(view.x)) * static_cast<float>(m_Width) /
                  static_cast<float>(view.w);
  const float y = (windowY - static_cast<float>(view.y)) * static_cast<float>(m_Height) /
                  static_cast<float>(view.h);
  return {x, static_cast<float>(m_Height) - y};
}

// A new touch gets one more than the highest number still held: with 1 and 3 down, the next is 4,
// and with none down it is 1. Without `create`, an unknown touch gives -1 and nothing is stored.
int SdlWindow::FingerFor(SDL_FingerID id, bool create) {
  if (auto it = m_Fingers.find(id); it != m_Fingers.end()) {
    return it->second;
  }
  if (!create) {
    return -1;
  }
  int finger = 1;
  for (const auto& [sdl, ours] : m_Fingers) {
    finger = std::max(finger, ours + 1);
  }
  m_Fingers.emplace(id, finger);
  return finger;
}

void SdlWindow::Poll(std::vector<InputEvent>& out) {
  SDL_Event event;
  while (m_Sdl.PollEvent(&event) != 0) {
    switch (event.type) {
      case SDL_QUIT:
        Application::Quit();
        break;
      case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
          Application::Quit();
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          Runtime::SetFocus(true);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
          Runtime::SetFocus(false);
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // SDL can also report a touch as mouse events. Those are skipped here, since the finger
        // events below already deliver the same touch.
        if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
          const Vector2 p =
              ToScreen(static_cast<float>(event.button.x), static_cast<float>(event.button.y));
          out.push_back(event.type == SDL_MOUSEBUTTONDOWN ? InputEvent::Down(p)
                                                          : InputEvent::Up(p));
        }
        break;
      case SDL_MOUSEMOTION:
        if (event.motion.which != SDL_TOUCH_MOUSEID) {
          out.push_back(InputEvent::Move(
              ToScreen(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y))));
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int w = 0, h = 0;
        m_Sdl.GetWindowSize(m_Window, &w, &h);
        // SDL gives touch positions as fractions of the window, so they are scaled to window units
        // before the conversion.
        const Vector2 p = ToScreen(event.tfinger.x * static_cast<float>(w),
                                   event.tfinger.y * static_cast<float>(h));
        const int finger = FingerFor(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
        // A motion or release whose press was not recorded has no number and is dropped.
        if (finger < 0) {
          break;
        }
        if (event.type == SDL_FINGERDOWN) {
          out.push_back(InputEvent::Down(p, finger));
        } else if (event.type == SDL_FINGERMOTION) {
          out.push_back(InputEvent::Move(p, finger));
        } else {
          out.push_back(InputEvent::Up(p, finger));
          // Erased only after the Up event has used the number, which a later touch may then get
          // again.
          m_Fingers.erase(event.tfinger.fingerId);
        }
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        // Holding a key down yields a single KeyDown.
        if (event.key.repeat != 0) {
          break;
        }
        std::string key = text::ToLowerAscii(m_Sdl.GetKeyName(event.key.keysym.sym));
        if (key == "escape" || key == "ac back") {
          key = "escape";
        }
        if (!key.empty()) {
          out.push_back(event.type == SDL_KEYDOWN ? InputEvent::KeyDown(key)
                                                  : InputEvent::KeyUp(key));
        }
        break;
      }
      default:
        break;
    }
  }
}

void SdlWindow::Present(SDL_Surface& frame) {
  // Fetched for each frame because SDL invalidates the window surface when the window is resized.
  SDL_Surface* target = m_Sdl.GetWindowSurface(m_Window);
  if (target == nullptr) {
    return;
  }
  // Clears the bars too, which the blit below does not cover.
  m_Sdl.FillRect(target, nullptr, m_Sdl.MapRGB(target->format, 0, 0, 0));
  SDL_Rect view = Viewport();
  m_Sdl.BlitScaled(&frame, nullptr, target, &view);
  m_Sdl.UpdateWindowSurface(m_Window);
}

void SdlWindow::SetClipboard(const std::string& text) {
  m_Sdl.SetClipboardText(text.c_str());
}

}  // namespace engine
