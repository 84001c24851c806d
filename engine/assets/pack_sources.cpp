/*
 * Knows the source files of a pack: it tells the asset kind from the file name, tests that the
 * contents can be loaded, and pulls out what the planner needs from JSON documents. Contents are
 * tested with the same decoders and parsers that the asset classes offer, and the decoded objects
 * are then dropped. Nothing is kept between calls; results go back as return values or are
 * appended to a list the caller owns. Template documents need both CheckAssetContent and
 * CollectUnknownComponentTypes, as the first is not given the known types.
 */
#include "engine/assets/pack_sources.h"
#include "engine/files/read_file.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/assets/animation_clip.h"
#include "engine/assets/animator_controller.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/material.h"
#include "engine/assets/pack_plan.h"
#include "engine/assets/texture.h"
#include "engine/common/text.h"
#include "engine/serial/scene_reader.h"

namespace engine {
namespace {

using PlainJson = nlohmann::json;

// One row of the table below. The ending is in lower case, because it is compared with a
// lower-cased file name.
struct Suffix {
  std::string_view ending;
  AssetKind kind;
  bool sheet = false;
};

// Compound endings first: they decide before the last extension does.
constexpr Suffix kSuffixes[] = {
    {".template.json", AssetKind::Template},
    {".material.json", AssetKind::Material},
    {".anim.json", AssetKind::Animation},
    {".controller.json", AssetKind::Controller},
    {".sprites.json", AssetKind::Sprite, true},
    {".txt", AssetKind::Text},
    {".json", AssetKind::Text},
    {".bytes", AssetKind::Text},
    {".csv", AssetKind::Text},
    {".xml", AssetKind::Text},
    {".yaml", AssetKind::Text},
    {".yml", AssetKind::Text},
    {".html", AssetKind::Text},
    {".htm", AssetKind::Text},
    {".md", AssetKind::Text},
    {".lua", AssetKind::Text},
    {".png", AssetKind::Texture},
    {".jpg", AssetKind::Texture},
    {".jpeg", AssetKind::Texture},
    {".wav", AssetKind::Audio},
    {".ogg", AssetKind::Audio},
    {".flac", AssetKind::Audio},
};

// A view, not a copy: the string must stay alive and unchanged while the bytes are in use.
std::span<const std::uint8_t> Bytes(const std::string& data) {
  return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

}  // namespace

std::optional<SourceKind> KindOfSourceFile(std::string_view path) {
  // Without a slash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
  // base name.
  const std::string_view base = path.substr(path.find_last_of('/') + 1);
  const std::string lower = text::ToLowerAscii(base);
  for (const Suffix& s : kSuffixes) {
    // The strict comparison leaves at least one character for the name, so a file called just
    // ".png" has no kind. The name is cut from the original text and keeps its case:
    // "ui/Hero.template.json" becomes the template "Hero".
    if (lower.size() > s.ending.size() && lower.ends_with(s.ending)) {
      return SourceKind{s.kind, std::string(base.substr(0, base.size() - s.ending.size())),
                        s.sheet};
    }
  }
  return std::nullopt;
}

namespace pack_detail {

// Every {"asset": NAME, "bundle": B?, "kind": K?} object anywhere in the document.
void CollectReferences(const PlainJson& node, std::vector<Reference>& out) {
  if (node.is_object()) {
    // contains() has to come first, since reading a missing key of a const JSON object with [] is
    // undefined. An object whose "asset" is not a string is no reference and is walked like any
    // other.
    if (node.contains("asset") && node["asset"].is_string()) {
      Reference ref;
      ref.asset = node["asset"].get<std::string>();
      if (node.contains("bundle") && node["bundle"].is_string()) {
        // Bundle names are stored in lower case, so this one is folded here; the asset name keeps
        // its spelling for error messages and is folded when compared.
        ref.bundle = text::ToLowerAscii(node["bundle"].get<std::string>());
      }
      if (node.contains("kind") && node["kind"].is_string()) {
        ref.kind = node["kind"].get<std::string>();
      }
      // An empty asset name counts as no reference at all and is not an error.
      if (!ref.asset.empty()) {
        out.push_back(std::move(ref));
      }
      // A reference is a leaf: other values inside the same object are not searched.
      return;
    }
    for (const auto& [key, value] : node.items()) {
      CollectReferences(value, out);
    }
  } else if (node.is_array()) {
    for (const PlainJson& item : node) {
      CollectReferences(item, out);
    }
  }
}

// Walks the object tree with its own stack and appends each unknown type once, in document order.
// Parts of an unexpected shape are passed over without an error.
void CollectUnknownComponentTypes(const PlainJson& document,
                                  const std::function<bool(std::string_view)>& isKnown,
                                  std::vector<std::string>& out) {
  // The end iterator stands for "no objects", so a document that is not an object and one without
  // the key leave by the same test.
  auto objects = document.is_object() ? document.find("objects") : document.end();
  if (objects == document.end() || !objects->is_array()) {
    return;
  }
  std::vector<const PlainJson*> pending;
  // Pushed in reverse because the stack gives back the last one first. With roots A and B, and A1
  // under A, the visits run A, A1, B.
  for (auto it = objects->rbegin(); it != objects->rend(); ++it) {
    pending.push_back(&*it);
  }
  while (!pending.empty()) {
    const PlainJson& object = *pending.back();
    pending.pop_back();
    if (!object.is_object()) {
      continue;
    }
    if (auto components = object.find("components");
        components != object.end() && components->is_array()) {
      for (const PlainJson& c : *components) {
        auto type = c.is_object() ? c.find("type") : c.end();
        if (type != c.end() && type->is_string()) {
          const std::string& name = type->get_ref<const std::string&>();
          if (!isKnown(name) && std::find(out.begin(), out.end(), name) == out.end()) {
            out.push_back(name);
          }
        }
      }
    }
    if (auto children = object.find("children"); children != object.end() && children->is_array()) {
      for (auto it = children->rbegin(); it != children->rend(); ++it) {
        pending.push_back(&*it);
      }
    }
  }
}

Status CheckAssetContent(AssetKind kind, const std::string& data) {
  // Only whether it decodes matters here.
  const auto checked = [](const auto& decoded) -> Status {
    if (!decoded) {
      return decoded.failure();
    }
    return Ok();
  };
  switch (kind) {
    case AssetKind::Text:
      // Text has no form to break, so any bytes pass, an empty file included.
      return Ok();
    case AssetKind::Texture:
    case AssetKind::Sprite:
      return checked(Texture::Decode("check", Bytes(data), false));
    case AssetKind::Audio:
      return checked(AudioClip::Decode("check", Bytes(data)));
    case AssetKind::Template: {
      const Result<Json> doc = detail::ParseJson(data);
      if (!doc) {
        return doc.failure();
      }
      return detail::CheckDocument(*doc, detail::DocumentKind::Template);
    }
    case AssetKind::Material:
      return checked(Material::Parse("check", data));
    case AssetKind::Animation:
      return checked(AnimationClip::Parse("check", data));
    case AssetKind::Controller:
      return checked(AnimatorController::Parse("check", data));
  }
  return Fail("unknown asset kind");
}

// A sprite sheet: {"texture": "atlas.png", "readable": false,
//                  "sprites": [{"name": "star", "rect": [x, y, w, h], "pivot": [x, y]}]}
Result<SpriteSheet> ReadSpriteSheet(const std::filesystem::path& source, const std::string& file,
                                    const std::string& data) {
  const PlainJson json = PlainJson::parse(data, nullptr, false);
  if (json.is_discarded() || !json.is_object() || !json.contains("texture") ||
      !json["texture"].is_string() || !json.contains("sprites") || !json["sprites"].is_array()) {
    return Fail("a sprite sheet needs a \"texture\" path and a \"sprites\" list");
  }
  SpriteSheet sheet;
  const std::size_t slash = file.find_last_of('/');
  // The texture path is relative to the sheet's folder, not to the source root:
  // "ui/icons.sprites.json" with "atlas.png" gives "ui/atlas.png". The joined path is the one
  // checked and stored.
  const std::string folder = slash == std::string::npos ? "" : file.substr(0, slash + 1);
  sheet.texture = folder + json["texture"].get<std::string>();
  if (!IsSafeRelativePath(sheet.texture)) {
    return Fail(fmt::format("texture path \"{}\" is refused: it must stay inside the source folder",
                            json["texture"].get<std::string>()));
  }
  Result<std::string> pixels = std::string();
  std::error_code ec;
  if (!std::filesystem::is_regular_file(source / sheet.texture, ec) ||
      !(pixels = ReadWholeFile(source / sheet.texture))) {
    return Fail(fmt::format("texture file {} is missing", sheet.texture));
  }
  // Decoded in full because the sprite rects below are checked against its real width and height.
  const Result<std::shared_ptr<Texture>> texture = Texture::Decode("check", Bytes(*pixels), false);
  if (!texture) {
    return Fail(fmt::format("{}: {}", sheet.texture, texture.error()));
  }
  const std::shared_ptr<Texture>& decoded = *texture;
  sheet.readable = json.value("readable", false);
  for (const PlainJson& s : json["sprites"]) {
    // The order of the tests matters: each type is known before the value is used, and the reads
    // of name and rect below rely on all of them. Unlike the planner, this function stops at the
    // first bad sprite.
    const bool shaped = s.is_object() && s.contains("name") && s["name"].is_string() &&
                        !s["name"].get<std::string>().empty() && s.contains("rect") &&
                        s["rect"].is_array() && s["rect"].size() == 4 &&
                        std::all_of(s["rect"].begin(), s["rect"].end(),
                                    [](const PlainJson& v) { return v.is_number(); });
    if (!shaped) {
      return Fail("every sprite needs a \"name\" and a \"rect\" [x, y, w, h]");
    }
    const std::string name = s["name"].get<std::string>();
    const double x = s["rect"][0].get<double>(), y = s["rect"][1].get<double>();
    const double w = s["rect"][2].get<double>(), h = s["rect"][3].get<double>();
    // A rect may touch the edge but not cross it: on a 64 pixel wide texture, x 48 with w 16 ends
    // at 64 and passes, while x 50 ends at 66 and is refused. Empty rects are refused too.
    if (w <= 0 || h <= 0 || x < 0 || y < 0 || x + w > decoded->width() ||
        y + h > decoded->height()) {
      return Fail(fmt::format("sprite {}: rect [{}, {}, {}, {}] lies outside the {}x{} texture",
                              name, x, y, w, h, decoded->width(), decoded->height()));
    }
    PlainJson metadata = {{"rect", s["rect"]}};
    // The pivot is optional; without one the key is left out of the metadata. Its two numbers are
    // not held to a range.
    if (s.contains("pivot")) {
      const PlainJson& p = s["pivot"];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        return Fail(fmt::format("sprite {}: \"pivot\" must be [x, y]", name));
      }
      metadata["pivot"] = p;
    }
    // Each sprite names the texture as its file, so all sprites of a sheet share one archive
    // entry. Repeated sprite names are caught by the planner when it adds them to the bundle.
    sheet.sprites.push_back(BundleAssetEntry{name, AssetKind::Sprite, sheet.texture, metadata});
  }
  return sheet;
}
}  // namespace pack_detail
}  // namespace engine
