// Texture: a decoded image (PNG or JPEG) as RGBA8 pixels, rows from the top of the image down.
// The readable flag says whether scripts may read pixels back (GetPixel); the pixels stay in
// memory either way, for the renderer.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/common/result.h"
#include "engine/math/color.h"

namespace engine {

class Texture : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Texture;

  // A texture from pixels already in memory (4 bytes per pixel, width * height pixels; a
  // vector of another size is refused with std::invalid_argument).
  Texture(std::string name, int width, int height, std::vector<std::uint8_t> rgba, bool readable);

  // Decodes PNG or JPEG bytes.
  static Result<std::shared_ptr<Texture>> Decode(std::string name,
                                                 std::span<const std::uint8_t> bytes,
                                                 bool readable);

  int width() const { return m_Width; }
  int height() const { return m_Height; }
  bool isReadable() const { return m_Readable; }
  // RGBA8, row-major from the top row; empty once unloaded.
  std::span<const std::uint8_t> pixels() const { return m_Pixels; }
  // Bytes held by the pixels.
  std::size_t byteSize() const { return m_Pixels.size(); }

  // The pixel at column x, row y (row 0 is the top of the image). An unreadable or unloaded
  // texture, or a position outside it, gives an error line and Color::Clear().
  Color GetPixel(int x, int y) const;
  // Whether pixels can be read back; the failure says why not (unreadable or unloaded).
  Status CheckReadable() const;
  // The colour at (u, v) in 0..1 (v up from the bottom of the image), blended bilinearly
  // from the four nearest pixel centres; positions outside clamp to the edge. An unreadable
  // or unloaded texture gives an error line and Color::Clear().
  Color GetPixelBilinear(float u, float v) const;

 protected:
  void ReleaseData() override;

 private:
  int m_Width = 0;
  int m_Height = 0;
  bool m_Readable = false;
  std::vector<std::uint8_t> m_Pixels;
};

}  // namespace engine
