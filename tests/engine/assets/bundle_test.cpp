// Opening packed bundles and taking every kind of asset out of them.
#include <gtest/gtest.h>

#include <thread>

#include "engine/assets/animation_clip.h"
#include "engine/assets/audio_clip.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_open_request.h"
#include "engine/assets/material.h"
#include "engine/assets/scene_object_template.h"
#include "engine/assets/sprite.h"
#include "engine/assets/text_asset.h"
#include "engine/assets/texture.h"
#include "engine/assets/zip_archive.h"
#include "engine/base/scene.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "tests/support/bundle_fixture.h"

namespace {

using namespace morna_test;
using engine::AssetKind;
using engine::Bundle;
using nlohmann::json;

// Fixture for the bundle tests. PackThings writes a set of source files into the scratch folder,
// packs them, and opens the resulting archive; the tests then load from that bundle, unload it, or
// open the packed file again. GoogleTest builds a new fixture for each test, so the folder and the
// engine context are not shared between tests.
class BundleTest : public ::testing::Test {
 protected:
  // One bundle "things" holding an asset of every kind.
  std::shared_ptr<Bundle> PackThings() {
    // Some sources are shaped for later checks: the blob passes its length 3 because a plain C
    // string would end at its leading zero byte, "moon" has no pivot, the tint has three
    // components, and the events are written out of time order.
    BundleSource src(m_Dir.path() / "src");
    src.File("text/hello.txt", "hello\nworld")
        .File("text/blob.bytes", std::string("\x00\x01\xff", 3))
        .File("img/icon.png",
              PngBytes(4, 2,
                       [](int x, int y) { return x == 1 && y == 0 ? 0x11223344u : 0xffffffffu; }))
        .File("img/photo.jpg", JpegBytes(8, 6))
        .File("img/atlas.png", PngBytes(64, 32))
        .File("img/atlas.sprites.json",
              json{{"texture", "atlas.png"},
                   {"sprites",
                    {{{"name", "star"}, {"rect", {0, 0, 32, 32}}, {"pivot", {0, 1}}},
                     {{"name", "moon"}, {"rect", {32, 0, 32, 32}}}}}}
                  .dump())
        .File("snd/beep.wav", AudioBytes("wav", 2, 22050, 11025))
        .File("fx/glow.material.json", json{{"shader", "UI/Glow"},
                                            {"renderQueue", 3000},
                                            {"floats", {{"_Power", 2.5}}},
                                            {"colors", {{"_Tint", {1, 0.5, 0}}}},
                                            {"vectors", {{"_Offset", {1, 2, 3, 4}}}},
                                            {"textures", {{"_MainTex", {{"asset", "icon"}}}}}}
                                           .dump())
        .File(
            "fx/hit.anim.json",
            json{{"length", 2},
                 {"events",
                  {{{"time", 1.5}, {"function", "Late"}}, {{"time", 0.5}, {"function", "Early"}}}}}
                .dump())
        .File("ui/panel.template.json",
              TemplateJson("Panel", json::array(), json::array({{{"name", "Title"}}})))
        .Define("Things", {"text/hello.txt", "text/blob.bytes", "img/icon.png", "img/photo.jpg",
                           "img/atlas.sprites.json", "snd/beep.wav", "fx/glow.material.json",
                           "fx/hit.anim.json", "ui/panel.template.json"});
    // Failures are recorded with EXPECT because the ASSERT macros return without a value and
    // cannot be used in a function that returns one. A failed open therefore comes back as null,
    // and callers that use the bundle must check it first.
    const auto result = src.Pack(m_Dir.path() / "out");
    EXPECT_TRUE(result.ok()) << result.error();
    // The bundle is defined as "Things" but its file is "things": packing lower-cases bundle
    // names.
    auto opened = Bundle::Open(m_Dir.path() / "out" / "things");
    EXPECT_TRUE(opened) << opened.error();
    auto bundle = opened.value_or(nullptr);
    return bundle;
  }

  // Declared before the context so that it is destroyed after it: members go in reverse order, and
  // the context unloads bundles that were opened from this folder.
  ScratchDir m_Dir;
  engine::Context m_Context;
};

TEST_F(BundleTest, EveryKindComesOutDecoded) {
  auto bundle = PackThings();
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->name(), "things");

  auto hello = bundle->LoadAsset<engine::TextAsset>("hello");
  ASSERT_NE(hello, nullptr);
  EXPECT_EQ(hello->text(), "hello\nworld");
  EXPECT_EQ(hello->bundleName(), "things");
  auto blob = bundle->LoadAsset<engine::TextAsset>("blob");
  ASSERT_NE(blob, nullptr);
  // Compared as unsigned bytes, so the leading zero must survive and the last byte must read as
  // 255, not as a negative char.
  EXPECT_EQ(std::vector<std::uint8_t>(blob->bytes().begin(), blob->bytes().end()),
            (std::vector<std::uint8_t>{0, 1, 255}));

  auto icon = bundle->LoadAsset<engine::Texture>("icon");
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(icon->width(), 4);
  EXPECT_EQ(icon->height(), 2);
  // Four bytes per pixel, so 4 x 2 pixels give 32 bytes. The check is fatal because the next lines
  // index into the data.
  ASSERT_EQ(icon->pixels().size(), 4u * 2u * 4u);
  // Pixel 1 starts at byte 1 x 4 = 4. Its colour 0x11223344 is stored highest byte first, so byte
  // 4 holds 0x11 and byte 7 holds 0x44.
  EXPECT_EQ(icon->pixels()[4], 0x11);  // pixel (1, 0): top row, second column
  EXPECT_EQ(icon->pixels()[7], 0x44);
  auto photo = bundle->LoadAsset<engine::Texture>("photo");
  ASSERT_NE(photo, nullptr);
  EXPECT_EQ(photo->width(), 8);
  EXPECT_EQ(photo->height(), 6);

  // No source file is called star or moon; both names come from the sprite list in
  // atlas.sprites.json.
  auto star = bundle->LoadAsset<engine::Sprite>("star");
  auto moon = bundle->LoadAsset<engine::Sprite>("moon");
  ASSERT_NE(star, nullptr);
  ASSERT_NE(moon, nullptr);
  EXPECT_EQ(star->rect().x, 0.0f);
  EXPECT_EQ(moon->rect().x, 32.0f);
  EXPECT_EQ(moon->rect().width, 32.0f);
  EXPECT_EQ(star->pivot().y, 1.0f);
  // The sheet gives moon no pivot, so the reader fills in the middle, 0.5.
  EXPECT_EQ(moon->pivot().x, 0.5f);
  EXPECT_EQ(star->texture(), moon->texture()) << "atlas sprites share one texture";
  EXPECT_EQ(star->texture()->width(), 64);
  // A texture is also a sprite of the whole texture.
  auto iconSprite = bundle->LoadAsset<engine::Sprite>("icon");
  ASSERT_NE(iconSprite, nullptr);
  // Pointer equality: the sprite refers to the texture that was already loaded, not to a second
  // decoded copy.
  EXPECT_EQ(iconSprite->texture(), icon);
  EXPECT_EQ(iconSprite->rect().width, 4.0f);

  auto beep = bundle->LoadAsset<engine::AudioClip>("beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->channels(), 2);
  EXPECT_EQ(beep->frequency(), 22050);
  EXPECT_EQ(beep->samples(), 11025);
  // 11025 samples per channel at 22050 per second last 11025 / 22050 = 0.5 seconds.
  EXPECT_DOUBLE_EQ(beep->length(), 0.5);

  auto glow = bundle->LoadAsset<engine::Material>("glow");
  ASSERT_NE(glow, nullptr);
  EXPECT_EQ(glow->shaderName(), "UI/Glow");
  EXPECT_EQ(glow->renderQueue(), 3000);
  EXPECT_FLOAT_EQ(glow->GetFloat("_Power"), 2.5f);
  EXPECT_FLOAT_EQ(glow->GetColor("_Tint").g, 0.5f);
  // The source colour is {1, 0.5, 0}; a missing fourth component means full alpha.
  EXPECT_FLOAT_EQ(glow->GetColor("_Tint").a, 1.0f);
  EXPECT_FLOAT_EQ(glow->GetVector("_Offset").w, 4.0f);
  EXPECT_EQ(glow->GetTexture("_MainTex"), icon) << "a reference without bundle: its own bundle";

  auto hit = bundle->LoadAsset<engine::AnimationClip>("hit");
  ASSERT_NE(hit, nullptr);
  EXPECT_FLOAT_EQ(hit->length(), 2.0f);
  ASSERT_EQ(hit->events().size(), 2u);
  // The source lists Late (1.5) before Early (0.5), so this order shows that events are sorted by
  // time on loading.
  EXPECT_EQ(hit->events()[0].functionName, "Early");
  EXPECT_EQ(hit->events()[1].functionName, "Late");

  auto panel = bundle->LoadAsset<engine::SceneObjectTemplate>("panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_NE(panel->root(), nullptr);
  EXPECT_EQ(panel->root()->name(), "Panel");
  // The root of a template lives in a storage scene, apart from the scenes of ordinary objects.
  // Its single child is the "Title" object from the source.
  EXPECT_EQ(panel->root()->scene().kind(), engine::Scene::Kind::Storage);
  EXPECT_EQ(panel->root()->transform().childCount(), 1u);
}

TEST_F(BundleTest, LookupsAreCachedCaseInsensitiveAndKindChecked) {
  auto bundle = PackThings();
  ASSERT_NE(bundle, nullptr);
  // The asset is first loaded under an upper-case name, then under a lower-case one. Both must
  // reach the same cached object, which the pointer comparison below proves.
  auto a = bundle->LoadAsset(std::string_view("HELLO"), AssetKind::Text);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, bundle->LoadAsset("hello", AssetKind::Text)) << "one decoded asset per entry";
  // An existing name with the wrong kind gives null, just like an unknown name; the text is not
  // reinterpreted as a texture.
  EXPECT_EQ(bundle->LoadAsset("hello", AssetKind::Texture), nullptr);
  EXPECT_EQ(bundle->LoadAsset("nothing", AssetKind::Text), nullptr);
  EXPECT_EQ(bundle->LoadAsset("icon")->kind(), AssetKind::Texture) << "any kind: the listed one";
  // The entry is listed as a texture, yet it also answers for Sprite, because a texture can be
  // loaded as a sprite of its whole area. A text entry has no such second kind.
  EXPECT_TRUE(bundle->Contains("icon", AssetKind::Sprite));
  EXPECT_FALSE(bundle->Contains("hello", AssetKind::Sprite));
}

// Unload(true) takes the assets down with the bundle, even those the caller still holds. The
// shared pointers stay valid, but the objects behind them are emptied and marked as unloaded.
TEST_F(BundleTest, UnloadWithAssetsFreesDataAndTemplates) {
  auto bundle = PackThings();
  ASSERT_NE(bundle, nullptr);
  auto icon = bundle->LoadAsset<engine::Texture>("icon");
  auto beep = bundle->LoadAsset<engine::AudioClip>("beep");
  auto panel = bundle->LoadAsset<engine::SceneObjectTemplate>("panel");
  // This Ref only observes the object: holding it does not keep the template root alive, so
  // alive() can turn false after the unload.
  engine::Ref<engine::SceneObject> root(panel->root());
  ASSERT_TRUE(root.alive());
  EXPECT_EQ(Bundle::FindLoaded("things"), bundle);

  bundle->Unload(true);
  EXPECT_FALSE(bundle->isLoaded());
  EXPECT_EQ(Bundle::FindLoaded("things"), nullptr);
  EXPECT_TRUE(icon->isUnloaded());
  EXPECT_TRUE(icon->pixels().empty()) << "held textures lose their pixels";
  EXPECT_TRUE(beep->data().empty());
  EXPECT_EQ(panel->root(), nullptr);
  EXPECT_FALSE(root.alive()) << "the template object is destroyed";
  EXPECT_EQ(bundle->LoadAsset("hello", AssetKind::Text), nullptr);
}

// Unload(false) closes the bundle but leaves loaded assets to their holders. The icon keeps its 4
// x 2 x 4 = 32 bytes, while the bundle itself no longer hands it out, although it had been loaded
// before.
TEST_F(BundleTest, UnloadWithoutAssetsLeavesHeldAssetsUsable) {
  auto bundle = PackThings();
  ASSERT_NE(bundle, nullptr);
  auto icon = bundle->LoadAsset<engine::Texture>("icon");
  bundle->Unload(false);
  EXPECT_FALSE(icon->isUnloaded());
  EXPECT_EQ(icon->pixels().size(), 32u);
  EXPECT_EQ(bundle->LoadAsset("icon", AssetKind::Texture), nullptr);
}

TEST_F(BundleTest, BrokenFilesFailToOpenWithAReason) {
  const auto& d = m_Dir.path();
  WriteRaw(d / "not-a-zip", "plain text");
  {
    // One writer variable serves three archives in turn; each is closed before the next replaces
    // it. The first has an entry but no bundle.json.
    auto zip = std::move(*engine::ZipWriter::Create(d / "no-description"));
    (void)zip->Add("a.txt", "a", true);
    (void)zip->Close();
    // The description is well formed but names a.txt, which is never added to the archive.
    zip = std::move(*engine::ZipWriter::Create(d / "missing-entry"));
    (void)zip->Add(
        "bundle.json",
        R"({"format": 1, "name": "x", "assets": [{"name": "a", "kind": "text", "file": "a.txt"}]})",
        true);
    (void)zip->Close();
    // The file "a" is present here, so the unknown kind "movie" is the only reason to fail.
    zip = std::move(*engine::ZipWriter::Create(d / "bad-kind"));
    (void)zip->Add(
        "bundle.json",
        R"({"format": 1, "name": "x", "assets": [{"name": "a", "kind": "movie", "file": "a"}]})",
        true);
    (void)zip->Add("a", "a", true);
    (void)zip->Close();
  }
  // Each reason is a fragment that the error text must contain, so the wording around it may
  // change without breaking the test.
  const struct {
    const char* file;
    const char* reason;
  } cases[] = {
      {"absent", "no such file"}, {"not-a-zip", "zip"},       {"no-description", "no bundle.json"},
      {"missing-entry", "a.txt"}, {"bad-kind", "known kind"},
  };
  for (const auto& c : cases) {
    auto opened = Bundle::Open(d / c.file);
    EXPECT_EQ(opened.value_or(nullptr), nullptr) << c.file;
    const std::string& error = opened.error();
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.file << ": " << error;
  }
}

// A broken asset does not stop the bundle from opening, since its image data is only decoded when
// it is loaded. The failure is remembered as well: two loads both give null, but the log gets one
// line.
TEST_F(BundleTest, DamagedAssetIsReportedOnceAndGivesNothing) {
  BundleSource src(m_Dir.path() / "src");
  src.File("a.txt", "fine").Define("b", {"a.txt"});
  ASSERT_TRUE(src.Pack(m_Dir.path() / "out").ok());
  // Rewrite the archive with an entry that claims to be a texture but is not one.
  auto zip = std::move(*engine::ZipWriter::Create(m_Dir.path() / "out" / "b"));
  (void)zip->Add(
      "bundle.json",
      R"({"format": 1, "name": "b", "assets": [{"name": "pic", "kind": "texture", "file": "pic.png"}]})",
      true);
  (void)zip->Add("pic.png", "not an image", true);
  // Checked because a zip archive gets its central directory at the end; without a successful
  // close there would be no readable file to open.
  const engine::Status closed = zip->Close();
  ASSERT_TRUE(closed) << closed.error();
  auto bundle = Bundle::Open(m_Dir.path() / "out" / "b").value_or(nullptr);
  ASSERT_NE(bundle, nullptr);
  // Starts capturing after the open, so the count below covers the two loads only.
  LogCapture log;
  EXPECT_EQ(bundle->LoadAsset<engine::Texture>("pic"), nullptr);
  EXPECT_EQ(bundle->LoadAsset<engine::Texture>("pic"), nullptr);
  EXPECT_EQ(log.Count("bundle b: texture pic (pic.png)"), 1u);
}

TEST_F(BundleTest, AsynchronousOpenFinishesInTheBackground) {
  PackThings();
  auto request = Bundle::OpenAsync(m_Dir.path() / "out" / "things");
  auto missing = Bundle::OpenAsync(m_Dir.path() / "out" / "absent");
  // Polls for up to 2000 rounds of at least one millisecond. A request that never finishes then
  // fails the ASSERT below instead of hanging the test run.
  for (int i = 0; i < 2000 && !(request->isDone() && missing->isDone()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(request->isDone());
  ASSERT_NE(request->bundle(), nullptr);
  EXPECT_EQ(request->bundle()->name(), "things");
  EXPECT_EQ(Bundle::FindLoaded("things"), request->bundle());
  EXPECT_EQ(request->progress(), 1.0f);
  // A failed open also counts as done; callers tell the two apart by the null bundle and the error
  // text.
  ASSERT_TRUE(missing->isDone());
  EXPECT_EQ(missing->bundle(), nullptr);
  EXPECT_EQ(missing->error(), "no such file");
}

}  // namespace
