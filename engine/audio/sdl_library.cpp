/*
 * Binds libSDL2 at run time: Load opens the library and has Resolve look up each function by name,
 * and Get keeps that single outcome, table or error, for every caller.
 */
#include "engine/audio/sdl_library.h"

#include <dlfcn.h>

#include <string>

namespace engine {

namespace {

struct Loaded {
  SdlLibrary functions;
  std::string error;  // empty when every function was found
};

template <class Fn>
bool Resolve(void* library, const char* name, Fn& out, std::string& error) {
  out = reinterpret_cast<Fn>(dlsym(library, name));
  if (out == nullptr) {
    error = std::string("libSDL2 lacks ") + name;
    return false;
  }
  return true;
}

Loaded Load() {
  Loaded loaded;
  void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    // dlerror may return null, and building a string from null is undefined, hence the "?".
    const char* why = dlerror();
    loaded.error = std::string("cannot load libSDL2 (") + (why != nullptr ? why : "?") + ")";
    return loaded;
  }
  SdlLibrary& f = loaded.functions;
  std::string& e = loaded.error;
  // The chain stops at the first failure, so the error names the first function not found.
  if (Resolve(library, "SDL_InitSubSystem", f.InitSubSystem, e) &&
      Resolve(library, "SDL_QuitSubSystem", f.QuitSubSystem, e) &&
      Resolve(library, "SDL_GetError", f.GetError, e) &&
      Resolve(library, "SDL_OpenAudioDevice", f.OpenAudioDevice, e) &&
      Resolve(library, "SDL_CloseAudioDevice", f.CloseAudioDevice, e) &&
      Resolve(library, "SDL_PauseAudioDevice", f.PauseAudioDevice, e)) {
    return loaded;
  }
  // Pointers already resolved dangle after this; the error set by Resolve keeps Get from handing
  // out the table.
  dlclose(library);
  return loaded;
}

}  // namespace

Result<const SdlLibrary*> SdlLibrary::Get() {
  // Process-wide, like the library itself: loaded once, whichever run asks first.
  static const Loaded loaded = Load();
  if (!loaded.error.empty()) {
    return Fail(loaded.error);
  }
  return &loaded.functions;
}

}  // namespace engine
