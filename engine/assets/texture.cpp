#include "engine/assets/texture.h"

#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>

#include "engine/log/log.h"

// The one translation unit that holds the image decoder. Its functions are static here, so
// they never clash with another copy of the library linked into the program.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

Texture::Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba,
                 bool readable)
    : Asset(kKind, std::move(name)),
      m_Width(width),
      m_Height(height),
      m_Readable(readable),
      m_Pixels(std::move(rgba)) {
  if (width < 0 || height < 0 ||
      m_Pixels.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4) {
    throw std::invalid_argument(fmt::format("texture {}: {} bytes do not make {}x{} RGBA pixels",
                                            this->name(), m_Pixels.size(), width, height));
  }
}

Result<std::shared_ptr<Texture>> Texture::Decode(std::string name,
                                                 std::span<const std::uint8_t> bytes,
                                                 bool readable) {
  if (bytes.empty()) {
    return Fail("empty image file");
  }
  int width = 0;
  int height = 0;
  int channels = 0;
  stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width,
                                        &height, &channels, 4);
  if (data == nullptr) {
    return Fail(fmt::format("not a readable PNG or JPEG image ({})", stbi_failure_reason()));
  }
  const std::size_t size = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
  std::vector<std::uint8_t> pixels(data, data + size);
  stbi_image_free(data);
  return std::make_shared<Texture>(std::move(name), width, height, std::move(pixels), readable);
}

Color Texture::GetPixel(int x, int y) const {
  if (isUnloaded()) {
    log::Error(fmt::format("texture {} is unloaded", name()));
    return Color::Clear();
  }
  if (!m_Readable) {
    log::Error(fmt::format("texture {} is not readable", name()));
    return Color::Clear();
  }
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
    log::Error(fmt::format("texture {}: pixel ({}, {}) is outside its {}x{} pixels", name(), x, y,
                           m_Width, m_Height));
    return Color::Clear();
  }
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) +
                         static_cast<std::size_t>(x)) *
                        4;
  return Color::FromRGBA32(m_Pixels[i], m_Pixels[i + 1], m_Pixels[i + 2], m_Pixels[i + 3]);
}

void Texture::ReleaseData() {
  std::vector<std::uint8_t>().swap(m_Pixels);
  m_Width = 0;
  m_Height = 0;
}

}  // namespace engine
