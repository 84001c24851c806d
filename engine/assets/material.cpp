/*
 * Reads materials from JSON and keeps their named properties in four separate maps, for floats,
 * colors, vectors and textures. Parse fills them section by section through ReadSection and gives
 * up at the first bad entry; later the getters look names up and give a default for missing ones,
 * and the setters add or replace. A texture slot has two parts, the reference read from the file
 * and the texture itself: Parse sets just the first, SetTexture replaces both, and ReleaseData
 * drops the second.
 */
#include "engine/assets/material.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <functional>

#include "engine/common/text.h"

namespace engine {
namespace {

using Json = nlohmann::json;

// Reads an array of 3 or 4 numbers (the fourth defaults to `fourth`).
bool ReadFloats4(const Json& in, float fourth, float out[4]) {
  // On false, `out` may be partly written, so callers must not use it. With `fourth` 1, [1, 0, 0]
  // gives 1, 0, 0, 1; two or five numbers are refused.
  if (!in.is_array() || in.size() < 3 || in.size() > 4) {
    return false;
  }
  for (std::size_t i = 0; i < in.size(); ++i) {
    if (!in[i].is_number()) {
      return false;
    }
    out[i] = in[i].get<float>();
  }
  if (in.size() == 3) {
    out[3] = fourth;
  }
  return true;
}

// Hands each entry of the section `key` to `each`, which returns false to refuse it. A missing
// section counts as success; on failure `error` names the section and the entry, and the entries
// after it are not read.
bool ReadSection(const Json& root, const char* key, std::string& error,
                 const std::function<bool(const std::string&, const Json&)>& each) {
  if (!root.contains(key)) {
    return true;
  }
  // Relies on the contains test above: a const JSON object must not be indexed with a key it
  // lacks.
  const Json& section = root[key];
  if (!section.is_object()) {
    error = fmt::format("\"{}\" must be an object of named values", key);
    return false;
  }
  for (const auto& [name, value] : section.items()) {
    if (!each(name, value)) {
      error = fmt::format("\"{}\" entry \"{}\" has the wrong form ({})", key, name, value.dump());
      return false;
    }
  }
  return true;
}

// Assigns an existing value in place, so that animating a property every frame builds no key.
template <class Map, class V>
void SetNamed(Map& map, std::string_view name, V value) {
  // Looks up by string_view, so the maps must accept one without conversion to std::string.
  if (auto it = map.find(name); it != map.end()) {
    it->second = value;
  } else {
    map.emplace(std::string(name), value);
  }
}

}  // namespace

Material::Material(std::string name, std::string shaderName)
    : Asset(kKind, std::move(name)), m_ShaderName(std::move(shaderName)) {}

Result<std::shared_ptr<Material>> Material::Parse(std::string name, std::string_view json) {
  // Text nested too deeply is not parsed at all but becomes the same discarded value that
  // malformed text gives, as exceptions are switched off. One test below then covers both.
  const Json root = engine::text::JsonTooDeep(json) ? Json(Json::value_t::discarded)
                                                    : Json::parse(json, nullptr, false);
  if (root.is_discarded() || !root.is_object()) {
    return Fail("not a JSON object");
  }
  // Keys missing from the file keep what this constructor sets. If a later check fails, the
  // half-filled material is simply dropped.
  auto material = std::make_shared<Material>(std::move(name));
  if (root.contains("shader")) {
    if (!root["shader"].is_string()) {
      return Fail("\"shader\" must be a string");
    }
    material->m_ShaderName = root["shader"].get<std::string>();
  }
  if (root.contains("renderQueue")) {
    // Tests the form of the number, not its value: 2000 passes, 2000.0 is refused.
    if (!root["renderQueue"].is_number_integer()) {
      return Fail("\"renderQueue\" must be an integer");
    }
    material->m_RenderQueue = root["renderQueue"].get<int>();
  }
  std::string error;
  // The && chain stops at the first section that fails, so `error` describes that one and is not
  // overwritten by a later section.
  const bool ok = ReadSection(root, "floats", error,
                              [&](const std::string& key, const Json& v) {
                                if (!v.is_number()) {
                                  return false;
                                }
                                material->m_Floats[key] = v.get<float>();
                                return true;
                              }) &&
                  ReadSection(root, "colors", error,
                              [&](const std::string& key, const Json& v) {
                                float c[4];
                                // A color given as three numbers is opaque: [1, 0, 0] is stored
                                // with alpha 1.
                                if (!ReadFloats4(v, 1.0f, c)) {
                                  return false;
                                }
                                material->m_Colors[key] = Color(c[0], c[1], c[2], c[3]);
                                return true;
                              }) &&
                  ReadSection(root, "vectors", error,
                              [&](const std::string& key, const Json& v) {
                                float c[4];
                                // Unlike a color, a vector of three numbers gets 0 as its fourth.
                                if (!ReadFloats4(v, 0.0f, c)) {
                                  return false;
                                }
                                material->m_Vectors[key] = Vector4(c[0], c[1], c[2], c[3]);
                                return true;
                              }) &&
                  ReadSection(root, "textures", error, [&](const std::string& key, const Json& v) {
                    // A null entry keeps this empty slot, so the property exists without a
                    // texture. Otherwise the slot records where the texture is to be found, and
                    // nothing is loaded here.
                    TextureSlot slot;
                    if (!v.is_null()) {
                      if (!v.is_object() || !v.contains("asset") || !v["asset"].is_string()) {
                        return false;
                      }
                      // The type must be checked first, as value() below throws when "bundle" is
                      // there but not a string. Left out, it becomes an empty bundle name.
                      if (v.contains("bundle") && !v["bundle"].is_string()) {
                        return false;
                      }
                      slot.ref.name = v["asset"].get<std::string>();
                      slot.ref.bundle = v.value("bundle", std::string());
                      slot.ref.kind = "texture";
                    }
                    material->m_Textures[key] = std::move(slot);
                    return true;
                  });
  if (!ok) {
    return Fail(error);
  }
  return material;
}

bool Material::HasProperty(std::string_view name) const {
  // A texture slot counts even when it holds no texture.
  return m_Floats.contains(name) || m_Colors.contains(name) || m_Vectors.contains(name) ||
         m_Textures.contains(name);
}

float Material::GetFloat(std::string_view name) const {
  auto it = m_Floats.find(name);
  return it != m_Floats.end() ? it->second : 0.0f;
}

void Material::SetFloat(std::string_view name, float value) {
  SetNamed(m_Floats, name, value);
}

Color Material::GetColor(std::string_view name) const {
  auto it = m_Colors.find(name);
  return it != m_Colors.end() ? it->second : Color();
}

void Material::SetColor(std::string_view name, Color value) {
  SetNamed(m_Colors, name, value);
}

Vector4 Material::GetVector(std::string_view name) const {
  auto it = m_Vectors.find(name);
  return it != m_Vectors.end() ? it->second : Vector4();
}

void Material::SetVector(std::string_view name, Vector4 value) {
  SetNamed(m_Vectors, name, value);
}

std::shared_ptr<Texture> Material::GetTexture(std::string_view name) const {
  auto it = m_Textures.find(name);
  // Null has three causes: no such property, a slot without a texture, or one that has just its
  // reference so far. textureRef helps to tell the last one.
  return it != m_Textures.end() ? it->second.texture : nullptr;
}

void Material::SetTexture(std::string_view name, std::shared_ptr<Texture> texture) {
  auto it = m_Textures.find(name);
  if (it == m_Textures.end()) {
    m_Textures.emplace(std::string(name), TextureSlot{{}, std::move(texture)});
  } else {
    // The empty braces clear the reference, so textureRef no longer names the file's texture once
    // another has been set.
    it->second = TextureSlot{{}, std::move(texture)};
  }
}

AssetRef Material::textureRef(std::string_view name) const {
  auto it = m_Textures.find(name);
  return it != m_Textures.end() ? it->second.ref : AssetRef{};
}

std::vector<std::string> Material::propertyNames() const {
  std::vector<std::string> names;
  for (const auto& [k, v] : m_Floats) {
    names.push_back(k);
  }
  for (const auto& [k, v] : m_Colors) {
    names.push_back(k);
  }
  for (const auto& [k, v] : m_Vectors) {
    names.push_back(k);
  }
  for (const auto& [k, v] : m_Textures) {
    names.push_back(k);
  }
  // A name may sit in more than one map, and unique removes neighbours only, so sorting has to
  // come first. Floats a and b with color a give a, b, a, then a, a, b, and finally a, b.
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

void Material::ReleaseData() {
  for (auto& [k, slot] : m_Textures) {
    // Slots and references stay, so HasProperty and textureRef answer as before while GetTexture
    // gives null. A texture that others still share lives on.
    slot.texture.reset();
  }
}

}  // namespace engine
