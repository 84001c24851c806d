#include "engine/sdl/sdl_library.h"

#include "engine/sdl/symbol_loader.h"

namespace engine {

Result<const SdlLibrary*> SdlLibrary::Get() {
  // Process-wide, like the library itself: loaded once, whichever run asks first.
  static const LoadedTable<SdlLibrary> loaded =
      LoadTable<SdlLibrary>("libSDL2-2.0.so.0", [](SymbolLoader& loader, SdlLibrary& table) {
#define MORNA_SDL_RESOLVE(name, function) loader.Resolve(#function, table.name);
        MORNA_SDL_FUNCTIONS(MORNA_SDL_RESOLVE)
#undef MORNA_SDL_RESOLVE
      });
  return loaded.Get();
}

}  // namespace engine
