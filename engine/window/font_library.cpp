/*
 * Opens one font file at the sizes asked for and caches two things: a font per pixel size and a
 * texture per character and size. Open has to succeed before At gives out a font; until then
 * Advance answers with an estimate and Glyph with nullptr. The glyph textures belong to the
 * renderer passed to Glyph, so ReleaseGlyphs must run before that renderer is destroyed or
 * replaced.
 */
#include "engine/window/font_library.h"

#include <algorithm>

#include "engine/log/log.h"

namespace engine {

FontLibrary::FontLibrary(std::filesystem::path file) : m_File(std::move(file)) {}

FontLibrary::~FontLibrary() {
  // SDL2_ttf wants its fonts closed before it is shut down, so Quit comes last, and only if Init
  // succeeded.
  ReleaseGlyphs();
  for (auto& [size, font] : m_Fonts) {
    m_Ttf->CloseFont(font);
  }
  if (m_TtfStarted) {
    m_Ttf->Quit();
  }
}

bool FontLibrary::Open() {
  // Later calls repeat the first outcome, so a bad file is reported once.
  if (m_Tried) {
    return m_Available;
  }
  m_Tried = true;
  const Result<const SdlLibrary*> sdl = SdlLibrary::Get();
  const Result<const TtfLibrary*> ttf = TtfLibrary::Get();
  if (!sdl || !ttf) {
    log::Error("cannot start the font renderer: " + (!sdl ? sdl.error() : ttf.error()));
    return false;
  }
  m_Sdl = *sdl;
  m_Ttf = *ttf;
  if (m_Ttf->Init() != 0) {
    log::Error(std::string("cannot start the font renderer: ") + m_Sdl->GetError());
    return false;
  }
  m_TtfStarted = true;
  TTF_Font* font = m_Ttf->OpenFont(m_File.string().c_str(), 16);
  if (font == nullptr) {
    log::Error("cannot open the font " + m_File.string() + ": " + m_Sdl->GetError());
    return false;
  }
  // The font opened to test the file is kept as the cache entry for size 16.
  m_Fonts.emplace(16, font);
  m_Available = true;
  return true;
}

TTF_Font* FontLibrary::At(int pixelSize) const {
  if (!m_Available) {
    return nullptr;
  }
  // Sizes out of range share the entry at the limit: 0 becomes 1 and 600 becomes 512.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  if (auto it = m_Fonts.find(pixelSize); it != m_Fonts.end()) {
    return it->second;
  }
  TTF_Font* font = m_Ttf->OpenFont(m_File.string().c_str(), pixelSize);
  m_Fonts.emplace(pixelSize, font);  // a failure is remembered as nullptr, not retried
  return font;
}

float FontLibrary::Advance(char32_t c, int fontSize) const {
  TTF_Font* font = At(fontSize);
  int advance = 0;
  if (font == nullptr || m_Ttf->GlyphMetrics32(font, static_cast<Uint32>(c), nullptr, nullptr,
                                               nullptr, nullptr, &advance) != 0) {
    // Without a font or metrics a character counts as half the font size wide, so 10 at size 20.
    return static_cast<float>(fontSize) * 0.5f;
  }
  return static_cast<float>(advance);
}

SDL_Texture* FontLibrary::Glyph(SDL_Renderer* renderer, char32_t c, int pixelSize,
                                SDL_Point& size) {
  // Clamped as At does, so the key names the size that is really rendered.
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  const auto key = std::make_pair(c, pixelSize);
  auto it = m_Glyphs.find(key);
  if (it == m_Glyphs.end()) {
    GlyphTexture glyph;
    if (TTF_Font* font = At(pixelSize)) {
      if (SDL_Surface* surface = m_Ttf->RenderGlyph32_Blended(font, static_cast<Uint32>(c),
                                                              SDL_Color{255, 255, 255, 255})) {
        glyph.texture = m_Sdl->CreateTextureFromSurface(renderer, surface);
        glyph.size = {surface->w, surface->h};
        m_Sdl->FreeSurface(surface);
        if (glyph.texture != nullptr) {
          m_Sdl->SetTextureBlendMode(glyph.texture, SDL_BLENDMODE_BLEND);
        }
      }
    }
    // Failures are stored too, with a null texture, so a character the font lacks is not rendered
    // again on each frame.
    it = m_Glyphs.emplace(key, glyph).first;
  }
  size = it->second.size;
  return it->second.texture;
}

void FontLibrary::ReleaseGlyphs() {
  for (auto& [key, glyph] : m_Glyphs) {
    if (glyph.texture != nullptr) {
      m_Sdl->DestroyTexture(glyph.texture);
    }
  }
  m_Glyphs.clear();
}

}  // namespace engine
