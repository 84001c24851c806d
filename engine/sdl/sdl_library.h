// SdlLibrary: the SDL2 functions morna calls (video, surfaces, the software renderer, events,
// audio), taken from libSDL2 the first time a window, a screenshot or SDL audio asks for them,
// so that a headless run never loads SDL2 and the libraries it brings. Call them as
// `sdl.CreateWindow(...)`. The library stays loaded for the rest of the process.
#pragma once

#include <SDL2/SDL.h>

#include "engine/common/result.h"

namespace engine {

// Each entry: the member name and the exported function it is taken from (macros such as
// SDL_BlitScaled name their exported function here).
#define MORNA_SDL_FUNCTIONS(X)                                  \
  X(InitSubSystem, SDL_InitSubSystem)                           \
  X(QuitSubSystem, SDL_QuitSubSystem)                           \
  X(GetError, SDL_GetError)                                     \
  X(OpenAudioDevice, SDL_OpenAudioDevice)                       \
  X(CloseAudioDevice, SDL_CloseAudioDevice)                     \
  X(PauseAudioDevice, SDL_PauseAudioDevice)                     \
  X(GetDisplayUsableBounds, SDL_GetDisplayUsableBounds)         \
  X(CreateWindow, SDL_CreateWindow)                             \
  X(DestroyWindow, SDL_DestroyWindow)                           \
  X(GetWindowSize, SDL_GetWindowSize)                           \
  X(GetWindowSurface, SDL_GetWindowSurface)                     \
  X(UpdateWindowSurface, SDL_UpdateWindowSurface)               \
  X(SetClipboardText, SDL_SetClipboardText)                     \
  X(PollEvent, SDL_PollEvent)                                   \
  X(GetKeyName, SDL_GetKeyName)                                 \
  X(CreateRGBSurfaceWithFormat, SDL_CreateRGBSurfaceWithFormat) \
  X(ConvertSurfaceFormat, SDL_ConvertSurfaceFormat)             \
  X(ConvertPixels, SDL_ConvertPixels)                           \
  X(FreeSurface, SDL_FreeSurface)                               \
  X(LockSurface, SDL_LockSurface)                               \
  X(UnlockSurface, SDL_UnlockSurface)                           \
  X(FillRect, SDL_FillRect)                                     \
  X(MapRGB, SDL_MapRGB)                                         \
  X(BlitScaled, SDL_UpperBlitScaled)                            \
  X(IntersectRect, SDL_IntersectRect)                           \
  X(CreateSoftwareRenderer, SDL_CreateSoftwareRenderer)         \
  X(DestroyRenderer, SDL_DestroyRenderer)                       \
  X(SetRenderDrawBlendMode, SDL_SetRenderDrawBlendMode)         \
  X(SetRenderDrawColor, SDL_SetRenderDrawColor)                 \
  X(RenderClear, SDL_RenderClear)                               \
  X(RenderFillRect, SDL_RenderFillRect)                         \
  X(RenderCopyEx, SDL_RenderCopyEx)                             \
  X(RenderGeometry, SDL_RenderGeometry)                         \
  X(RenderSetClipRect, SDL_RenderSetClipRect)                   \
  X(CreateTexture, SDL_CreateTexture)                           \
  X(CreateTextureFromSurface, SDL_CreateTextureFromSurface)     \
  X(DestroyTexture, SDL_DestroyTexture)                         \
  X(QueryTexture, SDL_QueryTexture)                             \
  X(UpdateTexture, SDL_UpdateTexture)                           \
  X(SetTextureBlendMode, SDL_SetTextureBlendMode)               \
  X(SetTextureColorMod, SDL_SetTextureColorMod)                 \
  X(SetTextureAlphaMod, SDL_SetTextureAlphaMod)

struct SdlLibrary {
#define MORNA_SDL_MEMBER(name, function) decltype(&function) name = nullptr;
  MORNA_SDL_FUNCTIONS(MORNA_SDL_MEMBER)
#undef MORNA_SDL_MEMBER

  // The functions, loaded on the first call; fails (every time, with the same reason) when
  // libSDL2 or one of them is missing.
  static Result<const SdlLibrary*> Get();
};

}  // namespace engine
