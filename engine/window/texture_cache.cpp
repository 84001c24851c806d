/*
 * Keeps one SDL texture per texture asset, looked up by the asset's address. Get uploads on a miss
 * and answers from the map afterwards, while Sweep and the destructor release what Get created.
 * The entries hold weak references, so the cache does not keep an asset alive.
 */
#include "engine/window/texture_cache.h"

#include <vector>

#include "engine/log/log.h"

namespace engine {

// Converts into a tightly packed buffer, width * 4 bytes per row, before the upload. The texture
// must be of the given size, because the null rectangle updates all of it.
bool UploadRgba(const SdlLibrary& sdl, SDL_Texture* texture, const void* rgba, int width,
                int height) {
  std::vector<std::uint8_t> converted(static_cast<std::size_t>(width) *
                                      static_cast<std::size_t>(height) * 4);
  return sdl.ConvertPixels(width, height, SDL_PIXELFORMAT_RGBA32, rgba, width * 4, kTextureFormat,
                           converted.data(), width * 4) == 0 &&
         sdl.UpdateTexture(texture, nullptr, converted.data(), width * 4) == 0;
}

// Must run while m_Renderer still exists, since destroying a renderer also frees its textures.
TextureCache::~TextureCache() {
  for (auto& [key, entry] : m_Entries) {
    if (entry.texture != nullptr) {
      m_Sdl.DestroyTexture(entry.texture);
    }
  }
}

SDL_Texture* TextureCache::Get(const std::shared_ptr<Texture>& texture) {
  if (!texture || texture->isUnloaded() || texture->pixels().empty()) {
    return nullptr;
  }
  auto it = m_Entries.find(texture.get());
  // The address alone is not proof of identity, as a new asset may be allocated where an old one
  // was. The weak reference must still lead to this very asset.
  if (it != m_Entries.end() && it->second.asset.lock() == texture) {
    return it->second.texture;
  }
  if (it != m_Entries.end()) {  // an address reused by a newer texture
    if (it->second.texture != nullptr) {
      m_Sdl.DestroyTexture(it->second.texture);
    }
    m_Entries.erase(it);
  }
  Entry entry{texture, nullptr};
  // Kept in the renderer's own format: the software blitters have fast paths for it only.
  entry.texture = m_Sdl.CreateTexture(m_Renderer, kTextureFormat, SDL_TEXTUREACCESS_STATIC,
                                      texture->width(), texture->height());
  if (entry.texture == nullptr || !UploadRgba(m_Sdl, entry.texture, texture->pixels().data(),
                                              texture->width(), texture->height())) {
    log::Error("cannot upload the texture " + texture->name() + ": " + m_Sdl.GetError());
    if (entry.texture != nullptr) {
      m_Sdl.DestroyTexture(entry.texture);
      entry.texture = nullptr;
    }
  } else {
    // Blending lets the alpha of the pixels take effect when the texture is drawn.
    m_Sdl.SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
    ++m_Uploads;
  }
  // A failed upload is remembered too, so its error line is written once.
  return m_Entries.emplace(texture.get(), std::move(entry)).first->second.texture;
}

void TextureCache::Sweep() {
  for (auto it = m_Entries.begin(); it != m_Entries.end();) {
    const auto asset = it->second.asset.lock();
    // Entries of failed uploads go here as well; their null texture needs no destroying.
    if (!asset || asset->isUnloaded()) {
      if (it->second.texture != nullptr) {
        m_Sdl.DestroyTexture(it->second.texture);
      }
      it = m_Entries.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace engine
