/*
 * Encodes a surface to PNG in memory first and touches the disk only after the encoding succeeded,
 * so a failed encoding leaves the target file as it was.
 */
#include "engine/window/png_file.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb/stb_image_write.h>

#include <string>

#include "engine/files/atomic_file.h"

namespace engine {
namespace {

// Appends instead of assigning, so the encoder may hand over its output in one piece or several.
void AppendBytes(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

}  // namespace

Status WritePng(const SdlLibrary& sdl, SDL_Surface& surface, const std::filesystem::path& file) {
  // RGBA32 means the bytes R, G, B, A in memory on any byte order, which is what the encoder's 4
  // channels expect.
  SDL_Surface* rgba = sdl.ConvertSurfaceFormat(&surface, SDL_PIXELFORMAT_RGBA32, 0);
  if (rgba == nullptr) {
    return Fail(std::string("cannot read the picture: ") + sdl.GetError());
  }
  std::string bytes;
  sdl.LockSurface(rgba);
  // Rows may be padded, so the pitch is passed instead of width * 4.
  const int ok =
      stbi_write_png_to_func(&AppendBytes, &bytes, rgba->w, rgba->h, 4, rgba->pixels, rgba->pitch);
  sdl.UnlockSurface(rgba);
  sdl.FreeSurface(rgba);
  if (ok == 0) {
    return Fail("cannot encode the screenshot " + file.string());
  }
  if (const Status written = WriteFileAtomically(file, bytes, Durability::Process); !written) {
    return Fail("cannot write the screenshot " + file.string() + ": " + written.error());
  }
  return Ok();
}

}  // namespace engine
