// SdlWindow: the desktop window of `morna run --window`. It opens at the screen size scaled
// down to fit the display, shows a drawn surface letterboxed into its client area, and is an
// input source: mouse and touch become pointers in screen pixels (finger 0 is the mouse,
// touches count from 1), keys go by lower-case name (Escape is the back key "escape"), focus
// changes reach the components, and closing the window asks the application to quit.
#pragma once

#include "engine/sdl/sdl_library.h"

#include <map>
#include <memory>
#include <string>

#include "engine/common/result.h"
#include "engine/input/input.h"

namespace engine {

class SdlWindow final : public InputSource {
 public:
  // Starts SDL video and opens the window for a screen of width × height pixels.
  static Result<std::shared_ptr<SdlWindow>> Open(int width, int height);
  ~SdlWindow() override;

  void Poll(std::vector<InputEvent>& out) override;
  // Shows `frame` (the screen-sized surface) scaled into the window.
  void Present(SDL_Surface& frame);
  // Puts text on the system clipboard.
  void SetClipboard(const std::string& text);

 private:
  SdlWindow(const SdlLibrary& sdl, SDL_Window* window, int width, int height);
  // The part of the window the screen is shown in.
  SDL_Rect Viewport() const;
  Vector2 ToScreen(float windowX, float windowY) const;
  int FingerFor(SDL_FingerID id, bool create);

  const SdlLibrary& m_Sdl;
  SDL_Window* m_Window;
  int m_Width;
  int m_Height;
  std::map<SDL_FingerID, int> m_Fingers;
};

}  // namespace engine
