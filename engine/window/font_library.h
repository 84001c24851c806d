// FontLibrary: one font file opened with SDL2_ttf at the pixel sizes asked for, its glyphs
// rendered once into textures, and its advances offered as the UI's text metrics. The file is
// opened on first use; a file that is missing or not a font gives one error line, after which
// every call answers "no font" and texts fall back to plain quads.
#pragma once

#include "engine/sdl/sdl_library.h"
#include "engine/sdl/ttf_library.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "engine/ui/text_metrics.h"

namespace engine {

class FontLibrary final : public TextMetrics {
 public:
  explicit FontLibrary(std::filesystem::path file);
  ~FontLibrary() override;
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // Opens the file at a first size; false (after one error line) when it cannot be used.
  bool Open();
  bool available() const { return m_Available; }

  float Advance(char32_t c, int fontSize) const override;

  // The glyph of `c` at `pixelSize`, white on transparent, uploaded to `renderer` once;
  // nullptr for a glyph the font cannot draw. `size` receives its pixel size.
  SDL_Texture* Glyph(SDL_Renderer* renderer, char32_t c, int pixelSize, SDL_Point& size);
  // Drops every glyph texture (before the renderer goes).
  void ReleaseGlyphs();

  static constexpr int kMaxPixelSize = 512;

 private:
  TTF_Font* At(int pixelSize) const;

  struct GlyphTexture {
    SDL_Texture* texture = nullptr;
    SDL_Point size{0, 0};
  };

  std::filesystem::path m_File;
  bool m_Tried = false;
  bool m_Available = false;
  bool m_TtfStarted = false;
  const SdlLibrary* m_Sdl = nullptr;  // both set by a successful Open
  const TtfLibrary* m_Ttf = nullptr;
  mutable std::map<int, TTF_Font*> m_Fonts;
  std::map<std::pair<char32_t, int>, GlyphTexture> m_Glyphs;
};

}  // namespace engine
