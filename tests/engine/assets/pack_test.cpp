// Packing bundles: names and kinds from file names, lower-cased bundle names, dependencies from
// references, and failures that leave the output folder as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "engine/assets/bundle_format.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/assets/pack_plan.h"
#include "engine/assets/zip_archive.h"
#include "tests/support/bundle_fixture.h"

namespace {

using namespace morna_test;
using engine::AssetKind;
using nlohmann::json;

// Reads the description straight from the archive, without opening it as an engine bundle.
// Failures are recorded with EXPECT, since a function that returns a value cannot use ASSERT, and
// the caller then gets an empty description.
engine::BundleDescription DescriptionOf(const fs::path& bundle) {
  auto zip = engine::ZipReader::Open(bundle);
  EXPECT_TRUE(zip) << bundle << ": " << zip.error();
  // Without an archive there is nothing to read from, and dereferencing the failed result below
  // would be invalid.
  if (!zip) {
    return {};
  }
  auto text = (*zip)->Read("bundle.json");
  auto description = engine::ParseBundleDescription(text.value_or(""));
  EXPECT_TRUE(description) << description.error();
  return description.value_or(engine::BundleDescription{});
}

engine::BundleManifest ManifestOf(const fs::path& out) {
  auto zip = engine::ZipReader::Open(out / "StreamingAssets");
  EXPECT_TRUE(zip) << zip.error();
  // A failed open is turned into a failed read with the same error, so the lines below need no
  // separate path for it.
  auto text = zip ? (*zip)->Read("manifest.json") : engine::Fail(zip.error());
  auto manifest = engine::BundleManifest::Parse(text.value_or(""));
  EXPECT_TRUE(manifest) << manifest.error();
  return manifest.value_or(engine::BundleManifest{});
}

// The longer suffixes such as .template.json are tried ahead of plain .json, which is text. Upper
// and lower case do not matter in the suffix, but the name keeps its own: Icon.PNG gives "Icon".
// Only the suffix is cut, so notes.v2.txt is named "notes.v2".
TEST(PackKindTest, NameAndKindFollowTheSuffix) {
  const struct {
    const char* path;
    AssetKind kind;
    const char* name;
  } cases[] = {
      {"ui/panel.template.json", AssetKind::Template, "panel"},
      {"fx/glow.Material.json", AssetKind::Material, "glow"},
      {"anim/walk.anim.json", AssetKind::Animation, "walk"},
      {"ui/icons.sprites.json", AssetKind::Sprite, "icons"},
      {"config/levels.json", AssetKind::Text, "levels"},
      {"notes.v2.txt", AssetKind::Text, "notes.v2"},
      {"data.bytes", AssetKind::Text, "data"},
      {"img/Icon.PNG", AssetKind::Texture, "Icon"},
      {"img/photo.jpeg", AssetKind::Texture, "photo"},
      {"snd/hit.wav", AssetKind::Audio, "hit"},
      {"snd/theme.ogg", AssetKind::Audio, "theme"},
      {"snd/theme.flac", AssetKind::Audio, "theme"},
  };
  for (const auto& c : cases) {
    auto kind = engine::KindOfSourceFile(c.path);
    ASSERT_TRUE(kind) << c.path;
    EXPECT_EQ(kind->kind, c.kind) << c.path;
    EXPECT_EQ(kind->name, c.name) << c.path;
  }
  // A sheet has the kind Sprite, but the flag marks it as a list of sprites rather than one asset.
  EXPECT_TRUE(engine::KindOfSourceFile("ui/icons.sprites.json")->spriteSheet);
  // ".png" is refused although its suffix is known, because no name is left in front of it.
  for (const char* unknown : {"movie.mp4", "README", ".png", "archive.zip"}) {
    EXPECT_FALSE(engine::KindOfSourceFile(unknown)) << unknown;
  }
}

class PackTest : public ::testing::Test {
 protected:
  // Only a path: the fixture does not create the folder, packing does.
  fs::path out() const { return m_Dir.path() / "out"; }
  ScratchDir m_Dir;
  // Initialized from m_Dir, so it must stay declared after it; members are initialized in
  // declaration order.
  BundleSource m_Src{m_Dir.path() / "src"};
};

TEST_F(PackTest, WritesLowerCasedBundlesWithTheirAssetsAndTheManifest) {
  m_Src.File("ui/Panel.template.json", TemplateJson("Panel"))
      .File("ui/icon.png", PngBytes(2, 2))
      .File("ui/atlas.png", PngBytes(8, 8))
      .File("ui/hud.sprites.json", json{{"texture", "atlas.png"},
                                        {"readable", true},
                                        {"sprites", {{{"name", "heart"}, {"rect", {0, 0, 4, 4}}}}}}
                                       .dump())
      .File("text/hello.txt", "hi")
      .Define("UI_Main", {"ui/Panel.template.json",
                          {{"file", "ui/icon.png"}, {"readable", true}},
                          "ui/hud.sprites.json"})
      .Define("Text", {"text/hello.txt"});
  const auto result = m_Src.Pack(out());
  ASSERT_TRUE(result.ok()) << result.error();
  // The result lists the bundles in the order they were defined, while the manifest checked at the
  // end lists them by name.
  EXPECT_EQ(*result, (std::vector<std::string>{"ui_main", "text"}));
  EXPECT_EQ(ListFiles(out()), (std::vector<std::string>{"StreamingAssets", "text", "ui_main"}));

  const auto ui = DescriptionOf(out() / "ui_main");
  EXPECT_EQ(ui.name, "ui_main");
  // Three assets from three listed entries: the template, the icon, and the one sprite of the
  // sheet. The sheet itself gets no asset named "hud".
  ASSERT_EQ(ui.assets.size(), 3u);
  EXPECT_EQ(ui.assets[0].name, "Panel");
  EXPECT_EQ(ui.assets[0].kind, AssetKind::Template);
  EXPECT_EQ(ui.assets[1].name, "icon");
  EXPECT_EQ(ui.assets[1].kind, AssetKind::Texture);
  // Set by the object form of the entry, {"file", "readable"}; a plain string entry has no place
  // for such options.
  EXPECT_EQ(ui.assets[1].metadata.value("readable", false), true);
  EXPECT_EQ(ui.assets[2].name, "heart");
  EXPECT_EQ(ui.assets[2].kind, AssetKind::Sprite);
  // The sheet says "atlas.png", which is taken relative to the sheet's own folder, ui.
  EXPECT_EQ(ui.assets[2].file, "ui/atlas.png");
  // The sheet's "readable" is handed on to the sprites it lists.
  EXPECT_EQ(ui.assets[2].metadata.value("readable", false), true);

  auto opened = engine::ZipReader::Open(out() / "ui_main");
  ASSERT_TRUE(opened) << opened.error();
  const auto& zip = *opened;
  // The atlas was never listed in the definition; it is packed because the sheet uses it.
  EXPECT_TRUE(zip->Contains("ui/atlas.png"));
  EXPECT_FALSE(zip->Contains("ui/hud.sprites.json")) << "the sheet is described, not shipped";

  const auto manifest = ManifestOf(out());
  EXPECT_EQ(manifest.GetAllBundles(), (std::vector<std::string>{"text", "ui_main"}));
}

TEST_F(PackTest, DependenciesComeFromReferencesAndDeclarationsInBuildOrder) {
  // a: template -> b's texture, declares d; b: material -> c's texture; c and d plain.
  m_Src
      .File("a/item.template.json",
            TemplateJson("Item", json::array({{{"type", "Image"},
                                               {"sprite", {{"bundle", "B"}, {"asset", "tex"}}},
                                               {"own", {{"asset", "item"}}}}})))
      .File("b/tex.png", PngBytes(1, 1))
      .File("b/glow.material.json",
            json{{"textures", {{"_MainTex", {{"bundle", "c"}, {"asset", "noise"}}}}}}.dump())
      .File("c/noise.png", PngBytes(1, 1))
      .File("d/readme.txt", "d")
      .Define("a", {"a/item.template.json"}, {"d"})
      .Define("b", {"b/tex.png", "b/glow.material.json"})
      .Define("c", {"c/noise.png"})
      .Define("d", {"d/readme.txt"});
  const auto result = m_Src.Pack(out());
  ASSERT_TRUE(result.ok()) << result.error();
  const auto manifest = ManifestOf(out());
  // Declared dependencies come first (d), then those found through references (b). The reference
  // spells the bundle "B", which is lower-cased, and the template's reference without a bundle
  // adds nothing.
  EXPECT_EQ(manifest.GetDirectDependencies("a"), (std::vector<std::string>{"d", "b"}));
  // Each bundle follows its own dependencies, so it can be loaded from front to back: d has none,
  // then b needs c, which gives d, c, b.
  EXPECT_EQ(manifest.GetAllDependencies("a"), (std::vector<std::string>{"d", "c", "b"}));
  EXPECT_EQ(manifest.GetAllDependencies("b"), (std::vector<std::string>{"c"}));
  EXPECT_TRUE(manifest.GetAllDependencies("c").empty());
}

// Both a and b depend on c. Walking a's list visits b first, which puts c in front of it; when c
// comes up again for a, it is already listed.
TEST_F(PackTest, SharedDependencyIsListedOnceBeforeItsUsers) {
  m_Src.File("x.txt", "x")
      .Define("a", {"x.txt"}, {"b", "c"})
      .Define("b", {"x.txt"}, {"c"})
      .Define("c", {"x.txt"});
  ASSERT_TRUE(m_Src.Pack(out()).ok());
  EXPECT_EQ(ManifestOf(out()).GetAllDependencies("a"), (std::vector<std::string>{"c", "b"}));
}

// Every case builds its own small set of sources with one mistake, and the error must contain the
// given fragment. Sources are judged before anything is written, so not even the output folder may
// appear.
TEST_F(PackTest, BadSourcesFailWithOneLineAndWriteNothing) {
  const struct {
    const char* what;
    std::function<void(BundleSource&)> setup;
    const char* error;
  } cases[] = {
      {"cycle",
       [](BundleSource& s) {
         // The cycle mixes both ways to depend: a reaches b through a reference in its template, b
         // declares c, and c declares "A", which is lower-cased to a.
         s.File("x.txt", "x")
             .File(
                 "a.template.json",
                 TemplateJson(
                     "A", json::array({{{"type", "T"}, {"r", {{"bundle", "b"}, {"asset", "x"}}}}})))
             .Define("a", {"a.template.json"})
             .Define("b", {"x.txt"}, {"c"})
             .Define("c", {"x.txt"}, {"A"});
       },
       "dependency cycle: a -> b -> c -> a"},
      {"self dependency",
       [](BundleSource& s) { s.File("x.txt", "x").Define("a", {"x.txt"}, {"a"}); },
       "dependency cycle: a -> a"},
      {"missing file", [](BundleSource& s) { s.Define("a", {"gone/away.png"}); },
       "asset file gone/away.png is missing"},
      {"absolute path", [](BundleSource& s) { s.Define("a", {"/etc/hostname.txt"}); },
       "\"/etc/hostname.txt\" is refused"},
      {"parent path", [](BundleSource& s) { s.Define("a", {"ui/../../secret.txt"}); },
       "\"ui/../../secret.txt\" is refused"},
      {"sheet texture outside",
       [](BundleSource& s) {
         // The sheet lies in the source root, so "../x.png" points outside it; paths inside a
         // sheet are checked like those in the definition.
         s.File("s.sprites.json", R"({"texture": "../x.png", "sprites": []})")
             .Define("a", {"s.sprites.json"});
       },
       "\"../x.png\" is refused"},
      {"unknown type", [](BundleSource& s) { s.File("m.mp4", "").Define("a", {"m.mp4"}); },
       "m.mp4 has a file type no asset kind takes"},
      {"bundle names clash",
       [](BundleSource& s) {
         s.File("x.txt", "x").Define("Ui", {"x.txt"}).Define("UI", {"x.txt"});
       },
       "same lower-case name ui"},
      {"undefined dependency",
       [](BundleSource& s) { s.File("x.txt", "x").Define("a", {"x.txt"}, {"nope"}); },
       "depends on nope"},
      {"reference to a missing asset",
       [](BundleSource& s) {
         // Bundle b is defined but holds only x, so it is the asset, not the bundle, that cannot
         // be found.
         s.File("x.txt", "x")
             .File("a.template.json",
                   TemplateJson("A", json::array({{{"type", "T"},
                                                   {"r", {{"bundle", "b"}, {"asset", "nope"}}}}})))
             .Define("a", {"a.template.json"})
             .Define("b", {"x.txt"});
       },
       "refers to nope of bundle b"},
      {"broken image", [](BundleSource& s) { s.File("p.png", "no").Define("a", {"p.png"}); },
       "p.png: not a readable PNG"},
      {"template with two roots",
       [](BundleSource& s) {
         s.File("t.template.json", R"({"objects": [{"name": "a"}, {"name": "b"}]})")
             .Define("a", {"t.template.json"});
       },
       "t.template.json"},
      {"reserved name",
       [](BundleSource& s) { s.File("x.txt", "x").Define("StreamingAssets", {"x.txt"}); },
       "reserved"},
      {"duplicate asset",
       [](BundleSource& s) {
         // Folders are not part of an asset's name: both files become a text named x in the same
         // bundle.
         s.File("a/x.txt", "1").File("b/x.txt", "2").Define("a", {"a/x.txt", "b/x.txt"});
       },
       "second text named x"},
  };
  // A new folder for each case, so the check for a missing "out" cannot be affected by an earlier
  // one.
  for (const auto& c : cases) {
    ScratchDir dir;
    BundleSource source(dir.path() / "src");
    c.setup(source);
    const auto result = source.Pack(dir.path() / "out");
    EXPECT_FALSE(result.ok()) << c.what;
    EXPECT_NE(result.error().find(c.error), std::string::npos) << c.what << ": " << result.error();
    EXPECT_EQ(result.error().find('\n'), std::string::npos) << c.what;
    EXPECT_FALSE(fs::exists(dir.path() / "out")) << c.what;
  }
}

// Packing is all or nothing across bundles. Bundle a could be written, but b fails, so a and the
// manifest must keep their old content.
TEST_F(PackTest, AFailureWhileWritingLeavesTheOldBundlesAndNoTemporaryFiles) {
  WriteRaw(out() / "a", "old a");
  WriteRaw(out() / "StreamingAssets", "old manifest");
  fs::create_directories(out() / "b" / "in-the-way");  // bundle b cannot be written there
  m_Src.File("x.txt", "x").Define("a", {"x.txt"}).Define("b", {"x.txt"});
  const auto result = m_Src.Pack(out());
  EXPECT_FALSE(result.ok());
  EXPECT_NE(result.error().find("is a folder"), std::string::npos) << result.error();
  // ListFiles names files only, so the blocking folder b does not show up; a leftover temporary
  // file would.
  EXPECT_EQ(ListFiles(out()), (std::vector<std::string>{"StreamingAssets", "a"}));
  EXPECT_EQ(ReadAll(out() / "a"), "old a");
  EXPECT_EQ(ReadAll(out() / "StreamingAssets"), "old manifest");

  // Nested bundle names make folders; a failure removes the ones it made.
  ScratchDir dir;
  BundleSource nested(dir.path() / "src");
  nested.File("x.txt", "x").Define("ui/main", {"x.txt"}).Define("z", {"x.txt"});
  // A folder in the place of z makes the second bundle fail, after ui/main has required the folder
  // "ui".
  fs::create_directories(dir.path() / "out" / "z");
  EXPECT_FALSE(nested.Pack(dir.path() / "out").ok());
  EXPECT_FALSE(fs::exists(dir.path() / "out" / "ui"));
}

// Packs the same content twice and compares the bytes: neither the time of packing nor the
// modification time of a source may end up in the bundle. The second run also replaces the files
// of the first, which a pack is allowed to do.
TEST_F(PackTest, TheSameSourcesPackToTheSameBytes) {
  m_Src.File("x.txt", "x").File("p.png", PngBytes(3, 3)).Define("a", {"x.txt", "p.png"});
  ASSERT_TRUE(m_Src.Pack(out()).ok());
  const std::string first = ReadAll(out() / "a");
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));  // a later file time stamp
  fs::last_write_time(m_Src.root() / "x.txt", fs::file_time_type::clock::now());
  ASSERT_TRUE(m_Src.Pack(out()).ok());
  EXPECT_EQ(ReadAll(out() / "a"), first);
}

}  // namespace
