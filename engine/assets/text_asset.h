// TextAsset: a file's content as text (UTF-8, unchanged) and as raw bytes. Configuration,
// localisation tables and binary blobs all come as text assets.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "engine/assets/asset.h"

namespace engine {

class TextAsset : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Text;

  TextAsset(std::string name, std::string data)
      : Asset(kKind, std::move(name)), m_Data(std::move(data)) {}

  // The content as it is in the file (no decoding, no newline changes).
  const std::string& text() const { return m_Data; }
  std::span<const std::uint8_t> bytes() const {
    return {reinterpret_cast<const std::uint8_t*>(m_Data.data()), m_Data.size()};
  }

 protected:
  void ReleaseData() override { std::string().swap(m_Data); }

 private:
  std::string m_Data;
};

}  // namespace engine
