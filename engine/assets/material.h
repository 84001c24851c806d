// Material: how something is drawn — a shader name, named properties (floats, colours, vectors,
// textures) and a render queue. Plain data here; the renderer reads it and gives each renderer
// its own copy (Material is copyable).
//
// File form (`NAME.material.json`):
//   {"shader": "UI/Default", "renderQueue": 3000,
//    "floats": {"_Cutoff": 0.5}, "colors": {"_Color": [1, 0.5, 0, 1]},
//    "vectors": {"_Offset": [0, 0, 1, 1]},
//    "textures": {"_MainTex": {"bundle": "common", "asset": "noise"}}}
// A texture reference without "bundle" names a texture of the material's own bundle.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/asset.h"
#include "engine/assets/texture.h"
#include "engine/base/field_value.h"
#include "engine/common/result.h"
#include "engine/math/color.h"
#include "engine/math/vector4.h"

namespace engine {

class Material : public Asset {
 public:
  static constexpr AssetKind kKind = AssetKind::Material;
  // The render queue of ordinary opaque geometry, used when the file names none.
  static constexpr int kDefaultRenderQueue = 2000;

  explicit Material(std::string name, std::string shaderName = {});
  Material(const Material&) = default;
  Material& operator=(const Material&) = default;

  // Reads the file form. Texture references are kept unresolved (see textureRef); the bundle
  // that loads the material resolves them.
  static Result<std::shared_ptr<Material>> Parse(std::string name, std::string_view json);

  const std::string& shaderName() const { return m_ShaderName; }
  void setShaderName(std::string name) { m_ShaderName = std::move(name); }
  int renderQueue() const { return m_RenderQueue; }
  void setRenderQueue(int queue) { m_RenderQueue = queue; }

  // Property lookups answer a neutral value (0, Color(), Vector4(), nullptr) for a name the
  // material does not have.
  bool HasProperty(std::string_view name) const;
  float GetFloat(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  Color GetColor(std::string_view name) const;
  void SetColor(std::string_view name, Color value);
  Vector4 GetVector(std::string_view name) const;
  void SetVector(std::string_view name, Vector4 value);
  std::shared_ptr<Texture> GetTexture(std::string_view name) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> texture);
  // The reference a texture property was read with (empty when set in code or absent).
  AssetRef textureRef(std::string_view name) const;
  // Every property name, sorted.
  std::vector<std::string> propertyNames() const;

 protected:
  void ReleaseData() override;

 private:
  friend class AssetDecoder;  // resolves the texture references after Parse

  struct TextureSlot {
    AssetRef ref;
    std::shared_ptr<Texture> texture;
  };

  std::string m_ShaderName;
  int m_RenderQueue = kDefaultRenderQueue;
  std::map<std::string, float, std::less<>> m_Floats;
  std::map<std::string, Color, std::less<>> m_Colors;
  std::map<std::string, Vector4, std::less<>> m_Vectors;
  std::map<std::string, TextureSlot, std::less<>> m_Textures;
};

}  // namespace engine
