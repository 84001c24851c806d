// TextureCache: the renderer's copy of each texture asset, uploaded the first time the texture
// is drawn and kept until the asset is gone or unloaded (Sweep, once per drawn frame). The
// upload count lets tests and benchmarks see that nothing is uploaded per frame.
#pragma once

#include "engine/sdl/sdl_library.h"

#include <memory>
#include <unordered_map>

#include "engine/assets/texture.h"

namespace engine {

// The pixel format of the drawing surface and of every uploaded texture.
inline constexpr Uint32 kTextureFormat = SDL_PIXELFORMAT_ARGB8888;

// Fills a texture of kTextureFormat from RGBA8 pixels (rows from the top); false on failure.
bool UploadRgba(const SdlLibrary& sdl, SDL_Texture* texture, const void* rgba, int width,
                int height);

class TextureCache {
 public:
  TextureCache(const SdlLibrary& sdl, SDL_Renderer* renderer) : m_Sdl(sdl), m_Renderer(renderer) {}
  ~TextureCache();
  TextureCache(const TextureCache&) = delete;
  TextureCache& operator=(const TextureCache&) = delete;

  // The uploaded texture, or nullptr for no texture, an unloaded one or a failed upload
  // (the caller draws a plain rectangle then).
  SDL_Texture* Get(const std::shared_ptr<Texture>& texture);
  // Frees the copies of textures that are gone or unloaded.
  void Sweep();

  long long uploadCount() const { return m_Uploads; }
  std::size_t size() const { return m_Entries.size(); }

 private:
  struct Entry {
    std::weak_ptr<Texture> asset;
    SDL_Texture* texture = nullptr;
  };

  const SdlLibrary& m_Sdl;
  SDL_Renderer* m_Renderer;
  std::unordered_map<const Texture*, Entry> m_Entries;
  long long m_Uploads = 0;
};

}  // namespace engine
