// Writes an SDL surface as a PNG file (stb_image_write), through a temporary file that is
// renamed into place, so a screenshot is either whole or absent.
#pragma once

#include "engine/sdl/sdl_library.h"

#include <filesystem>

#include "engine/common/result.h"

namespace engine {

Status WritePng(const SdlLibrary& sdl, SDL_Surface& surface, const std::filesystem::path& file);

}  // namespace engine
