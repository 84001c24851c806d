// TtfLibrary: the SDL2_ttf functions the font renderer calls, taken from libSDL2_ttf when the
// first font is opened (it brings freetype and harfbuzz, which a headless run never needs).
// TTF_GetError is SDL_GetError: use SdlLibrary::GetError. Stays loaded once loaded.
#pragma once

#include <SDL2/SDL_ttf.h>

#include "engine/common/result.h"

namespace engine {

#define MORNA_TTF_FUNCTIONS(X)          \
  X(Init, TTF_Init)                     \
  X(Quit, TTF_Quit)                     \
  X(OpenFont, TTF_OpenFont)             \
  X(CloseFont, TTF_CloseFont)           \
  X(GlyphMetrics32, TTF_GlyphMetrics32) \
  X(RenderGlyph32_Blended, TTF_RenderGlyph32_Blended)

struct TtfLibrary {
#define MORNA_TTF_MEMBER(name, function) decltype(&function) name = nullptr;
  MORNA_TTF_FUNCTIONS(MORNA_TTF_MEMBER)
#undef MORNA_TTF_MEMBER

  // The functions, loaded on the first call; fails (every time) when libSDL2_ttf or one of
  // them is missing.
  static Result<const TtfLibrary*> Get();
};

}  // namespace engine
