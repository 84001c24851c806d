// SdlLibrary: the few SDL2 audio functions, taken from libSDL2 when SDL audio is first asked
// for (dlopen), so that a headless run with the null device never loads SDL2 and the
// libraries it brings (sound servers, X11, Wayland). Main thread; the library stays loaded
// for the rest of the process.
#pragma once

#include <SDL2/SDL.h>

#include "engine/common/result.h"

namespace engine {

struct SdlLibrary {
  decltype(&SDL_InitSubSystem) InitSubSystem = nullptr;
  decltype(&SDL_QuitSubSystem) QuitSubSystem = nullptr;
  decltype(&SDL_GetError) GetError = nullptr;
  decltype(&SDL_OpenAudioDevice) OpenAudioDevice = nullptr;
  decltype(&SDL_CloseAudioDevice) CloseAudioDevice = nullptr;
  decltype(&SDL_PauseAudioDevice) PauseAudioDevice = nullptr;

  // The functions, loaded on the first call; fails (every time) when libSDL2 or one of them is
  // missing.
  static Result<const SdlLibrary*> Get();
};

}  // namespace engine
