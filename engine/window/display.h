// Display: what a run shows of itself. Headless runs that ask for nothing pay nothing: SDL
// video, the font and the GUI are started only when a window or a screenshot is asked for.
// The frame is drawn by the software renderer into a surface the size of the screen; a
// screenshot is that surface as a PNG, and the window shows that same surface scaled to fit,
// so both show the same pixels.
#pragma once

#include <filesystem>
#include <optional>

#include "engine/common/result.h"

namespace engine {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

struct DisplayOptions {
  bool window = false;
  // Written after the last frame of the run.
  std::optional<std::filesystem::path> screenshot;
  // One PNG every `screenshotEvery` frames into `screenshotFolder` (0: none).
  int screenshotEvery = 0;
  std::filesystem::path screenshotFolder;
  std::filesystem::path fontFile = kDefaultFontFile;
};

namespace display {

// Sets up what `options` ask for (nothing at all when they ask for nothing). Fails, with
// nothing set up, when the window cannot be opened or the screenshot folder made.
Status Start(const DisplayOptions& options);
// After the last frame: writes the screenshot the options named.
Status Finish();
// Draws the current state now and writes it to `file` (used by Finish; tests call it too).
// Starts the drawing on first use, with the default font unless Start gave another.
Status SaveScreenshot(const std::filesystem::path& file);
// Texture uploads so far in this run (each texture is uploaded once).
long long textureUploads();
// Frames drawn so far in this run.
long long framesDrawn();

}  // namespace display
}  // namespace engine
