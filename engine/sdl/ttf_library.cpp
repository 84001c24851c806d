/*
 * Fills the SDL2_ttf function table once per process in a function-local static, so a failed load
 * is remembered and not tried again.
 */
#include "engine/sdl/ttf_library.h"

#include "engine/sdl/symbol_loader.h"

namespace engine {

Result<const TtfLibrary*> TtfLibrary::Get() {
  static const LoadedTable<TtfLibrary> loaded =
      LoadTable<TtfLibrary>("libSDL2_ttf-2.0.so.0", [](SymbolLoader& loader, TtfLibrary& table) {
#define MORNA_TTF_RESOLVE(name, function) loader.Resolve(#function, table.name);
        MORNA_TTF_FUNCTIONS(MORNA_TTF_RESOLVE)
#undef MORNA_TTF_RESOLVE
      });
  return loaded.Get();
}

}  // namespace engine
