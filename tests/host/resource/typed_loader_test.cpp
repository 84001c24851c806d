// The typed loaders: one more reference per call, the asset of the wanted kind or nothing, and
// template objects that go with their bundle.
#include "tests/host/resource/resource_fixture.h"

#include "engine/assets/builtin_resources.h"

namespace {

using namespace morna_test;

class TypedLoaderTest : public ResourceTest {
 protected:
  // The base SetUp must run first, because it sets m_Root, the folder that Pack writes to. The
  // bundle is defined as "UI", while the tests ask for both "UI" and "ui".
  void SetUp() override {
    ResourceTest::SetUp();
    m_Src.File("ui/icon.png", PngBytes(4, 4))
        .File("ui/panel.template.json", TemplateJson("Panel"))
        .File("ui/beep.wav", AudioBytes("wav", 1, 8000, 800))
        .File("ui/note.txt", "text")
        .Define("UI", {"ui/icon.png", "ui/panel.template.json", "ui/beep.wav", "ui/note.txt"});
    Pack();
  }
};

// A reference is taken for the bundle whether or not the asset is found. Four successful calls
// give 4, and the two that return null, for a missing name and for a wrong kind, bring it to 6.
TEST_F(TypedLoaderTest, EachKindComesOutAndEachCallHoldsAReference) {
  auto& mgr = Ready();
  auto sprite = mgr.LoadSprite("UI", "icon");
  ASSERT_NE(sprite, nullptr);
  EXPECT_EQ(sprite->texture()->width(), 4);
  engine::SceneObject* panel = mgr.LoadGameObject("ui", "panel");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->name(), "Panel");
  auto beep = mgr.LoadAudio("ui", "beep");
  ASSERT_NE(beep, nullptr);
  EXPECT_EQ(beep->frequency(), 8000);
  auto note = mgr.LoadObject("ui", "note");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->kind(), engine::AssetKind::Text);
  EXPECT_EQ(Count("ui"), 4);
  EXPECT_EQ(mgr.FindLoaded("ui")->resName, "icon") << "the first request made the record";

  EXPECT_EQ(mgr.LoadSprite("ui", "missing"), nullptr);
  EXPECT_EQ(mgr.LoadAudio("ui", "icon"), nullptr) << "a texture is no audio clip";
  EXPECT_EQ(Count("ui"), 6) << "the bundle still holds the loader's reference";
  // The same pointer comes back although the first call spelled the bundle "UI", so both spellings
  // reach one loaded asset.
  EXPECT_EQ(mgr.LoadSprite("ui", "icon"), sprite) << "no second decode";
}

TEST_F(TypedLoaderTest, UnloadingTheBundleDestroysItsTemplateObjects) {
  auto& mgr = Ready();
  engine::Ref<engine::SceneObject> panel(mgr.LoadGameObject("ui", "panel"));
  auto sprite = mgr.LoadSprite("ui", "icon");
  ASSERT_TRUE(panel.alive());
  // Two releases are needed, one for each loader call above; after the first the count is still 1.
  mgr.UnloadAssetBundle("ui");
  mgr.UnloadAssetBundle("ui");
  // One frame starts the pass and the next unloads the bundle. The sprite object itself survives
  // through the test's shared pointer, so it can be asked whether it was unloaded.
  Step(3);
  EXPECT_FALSE(panel.alive());
  EXPECT_TRUE(sprite->isUnloaded());
  EXPECT_EQ(mgr.FindWaitingForUnload("ui"), nullptr);
}

TEST_F(TypedLoaderTest, BuiltInTextAssetsTouchNoBundle) {
  engine::Application::setDataPath((m_Dir.path() / "data").string());
  WriteRaw(m_Dir.path() / "data" / "builtin" / "language.txt", "texts");
  // Clearing before the load keeps a result cached by an earlier test from being returned, and
  // clearing at the end keeps this one from reaching later tests.
  engine::BuiltinResources::ClearCache();
  auto& mgr = Ready();
  auto text = mgr.ResLoadTextAsset("language");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(text->text(), "texts");
  EXPECT_EQ(mgr.loadedCount(), 0u);
  EXPECT_EQ(mgr.ResLoadTextAsset("Language"), nullptr) << "paths are not lower-cased";
  engine::BuiltinResources::ClearCache();
}

}  // namespace
