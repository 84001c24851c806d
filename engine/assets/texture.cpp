/*
 * Decodes PNG and JPEG bytes into RGBA8 pixels and reads colours back from them. Decode hands its
 * pixels to the constructor, which enforces that the buffer holds exactly width * height * 4
 * bytes; the index arithmetic in both pixel getters relies on that. Both getters pass through
 * CheckReadable first, and ReleaseData empties the buffer and the dimensions together.
 */
#include "engine/assets/texture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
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
  // Negative sizes are refused before the casts to unsigned. A 2x3 texture needs 24 bytes. The
  // test uses m_Pixels because `rgba` has already been moved from.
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
  // The final 4 makes the decoder deliver four channels whatever the file holds, so the size below
  // does not depend on `channels`.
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

Status Texture::CheckReadable() const {
  // Tested first, so an unloaded texture is reported as unloaded even if it was also unreadable.
  if (isUnloaded()) {
    return Fail(fmt::format("texture {} is unloaded", name()));
  }
  if (!m_Readable) {
    return Fail(fmt::format("texture {} is not readable", name()));
  }
  return Ok();
}

Color Texture::GetPixel(int x, int y) const {
  if (Status readable = CheckReadable(); !readable) {
    log::Error(readable.error());
    return Color::Clear();
  }
  if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
    log::Error(fmt::format("texture {}: pixel ({}, {}) is outside its {}x{} pixels", name(), x, y,
                           m_Width, m_Height));
    return Color::Clear();
  }
  // Four bytes per pixel, row by row: in a texture 10 wide, x = 3 and y = 2 give (2 * 10 + 3) * 4
  // = 92.
  const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(m_Width) +
                         static_cast<std::size_t>(x)) *
                        4;
  return Color::FromRGBA32(m_Pixels[i], m_Pixels[i + 1], m_Pixels[i + 2], m_Pixels[i + 3]);
}

Color Texture::GetPixelBilinear(float u, float v) const {
  if (Status readable = CheckReadable(); !readable) {
    log::Error(readable.error());
    return Color::Clear();
  }
  // With no pixels the clamps below would get an upper bound of -1, under their lower bound.
  if (m_Width == 0 || m_Height == 0) {
    return Color::Clear();
  }
  // Pixel centres sit at half-pixel positions; rows are stored from the top.
  const float fx = std::isfinite(u) ? u * static_cast<float>(m_Width) - 0.5f : 0.0f;
  // At height 4, v = 0.5 gives 1.5: rows 1 and 2 from the bottom blend equally. NaN or infinity
  // falls back to 0, since it could not be converted to a row index.
  const float fy = std::isfinite(v) ? v * static_cast<float>(m_Height) - 0.5f : 0.0f;
  const float x0f = std::floor(fx);
  const float y0f = std::floor(fy);
  // The weights come from the unclamped positions. At u = 0, fx is -0.5 and both columns clamp to
  // 0, so the weight of 0.5 blends the edge pixel with itself.
  const float tx = fx - x0f;
  const float ty = fy - y0f;
  // Clamps while still a float, so a far-off position cannot overflow the int.
  auto clampX = [&](float x) { return static_cast<int>(std::clamp(x, 0.0f, m_Width - 1.0f)); };
  auto clampY = [&](float y) { return static_cast<int>(std::clamp(y, 0.0f, m_Height - 1.0f)); };
  const int x0 = clampX(x0f);
  const int x1 = clampX(x0f + 1.0f);
  const int y0 = clampY(y0f);
  const int y1 = clampY(y0f + 1.0f);
  auto at = [&](int x, int yUp) {
    // Turns a row counted from the bottom into a stored row: at height 4, yUp = 0 is row 3.
    const std::size_t row = static_cast<std::size_t>(m_Height - 1 - yUp);
    const std::size_t i =
        (row * static_cast<std::size_t>(m_Width) + static_cast<std::size_t>(x)) * 4;
    return Color::FromRGBA32(m_Pixels[i], m_Pixels[i + 1], m_Pixels[i + 2], m_Pixels[i + 3]);
  };
  const Color bottom = Color::Lerp(at(x0, y0), at(x1, y0), tx);
  const Color top = Color::Lerp(at(x0, y1), at(x1, y1), tx);
  return Color::Lerp(bottom, top, ty);
}

void Texture::ReleaseData() {
  // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
  std::vector<std::uint8_t>().swap(m_Pixels);
  m_Width = 0;
  m_Height = 0;
}

}  // namespace engine
