// The JSON readers of bundle contents (bundle.json, the manifest, materials, animation clips)
// given hostile values at every place a value goes: each answers with a result, never with an
// exception, and a failure says why.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/assets/animation_clip.h"
#include "engine/assets/bundle_format.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/assets/material.h"

namespace {

// Values that a parser or a reader may mishandle: out of range, too large for the integer types,
// invalid text, duplicate keys, deep nesting, and values of every other kind.
std::vector<std::string> HostileValues() {
  return {"1e999",
          "-1e999",
          "1e400",
          "18446744073709551616",
          "-9223372036854775809",
          "4294967296",
          "-0.0",
          "NaN",
          "Infinity",
          R"("\ud800")",
          "\"\xff\xfe\"",
          std::string("\"a\0b\"", 5),
          R"({"a": 1, "a": 2})",
          std::string(10000, '[') + std::string(10000, ']'),
          "null",
          "true",
          "[]",
          "{}",
          R"("")",
          "-1"};
}

struct Reader {
  const char* name;
  std::vector<std::string> documents;                 // "@" stands for the hostile value
  std::function<std::string(std::string_view)> read;  // the error text, "" on success
};

template <class R>
std::string ErrorOf(const R& result) {
  return result ? std::string() : (result.error().empty() ? "(no reason)" : result.error());
}

TEST(HostileJson, EveryBundleContentReaderAnswersWithAResult) {
  const Reader readers[] = {
      {"bundle.json",
       {"@", R"({"format": @, "name": "n", "assets": []})",
        R"({"format": 1, "name": @, "assets": []})", R"({"format": 1, "name": "n", "assets": @})",
        R"({"format": 1, "name": "n", "assets": [{"name": @, "kind": "text", "file": "a"}]})",
        R"({"format": 1, "name": "n", "assets": [{"name": "a", "kind": "text", "file": @}]})",
        R"({"format": 1, "name": "n", "assets": [{"name": "a", "kind": "sprite", "file": "a",
            "metadata": {"rect": [0, 0, @, 1], "pivot": [@, 0], "readable": @}}]})"},
       [](std::string_view t) { return ErrorOf(engine::ParseBundleDescription(t)); }},
      {"manifest",
       {"@", R"({"format": @, "bundles": {}})", R"({"format": 1, "bundles": @})",
        R"({"format": 1, "bundles": {"a": {"direct": @, "all": []}}})",
        R"({"format": 1, "bundles": {"a": {"direct": [@], "all": [@]}}})"},
       [](std::string_view t) { return ErrorOf(engine::BundleManifest::Parse(t)); }},
      {"material",
       {"@", R"({"shader": @})", R"({"renderQueue": @})", R"({"floats": {"_P": @}})",
        R"({"colors": {"_C": [@, 0, 0]}})", R"({"vectors": {"_V": [0, 0, 0, @]}})",
        R"({"textures": {"_T": {"asset": @}}})"},
       [](std::string_view t) { return ErrorOf(engine::Material::Parse("m", t)); }},
      {"animation clip",
       {"@", R"({"length": @})", R"({"length": 2, "events": [{"time": @, "function": "f"}]})",
        R"({"length": 2, "events": [{"time": 1, "function": @}]})"},
       [](std::string_view t) { return ErrorOf(engine::AnimationClip::Parse("c", t)); }},
  };
  for (const Reader& reader : readers) {
    for (const std::string& document : reader.documents) {
      for (const std::string& value : HostileValues()) {
        std::string text = document;
        for (std::size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at)) {
          text.replace(at, 1, value);
          at += value.size();
        }
        SCOPED_TRACE(std::string(reader.name) + ": " + text.substr(0, 200));
        std::string error;
        EXPECT_NO_THROW(error = reader.read(text));
        EXPECT_NE(error, "(no reason)");
      }
    }
  }
}

}  // namespace
