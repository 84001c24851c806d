// Asset references inside templates: fields of asset types resolve against the loaded bundles,
// in the template's own bundle when the reference names none, and survive cloning.
#include <gtest/gtest.h>

#include "engine/assets/asset_field.h"
#include "engine/assets/bundle.h"
#include "engine/assets/material.h"
#include "engine/assets/scene_object_template.h"
#include "engine/assets/sprite.h"
#include "engine/base/component_registry.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "tests/support/bundle_fixture.h"

namespace {

using namespace morna_test;
using nlohmann::json;

// Reflect ties the names used in template JSON to the members. Loading a template fills the fields
// through it, so a new asset field has to be listed there as well.
class IconHolder : public engine::Component {
 public:
  std::shared_ptr<engine::Sprite> icon;
  std::shared_ptr<engine::Material> material;
  void Reflect(engine::Reflector& r) override {
    r.Field("icon", icon);
    r.Field("material", material);
  }
};

class AssetReferenceTest : public ::testing::Test {
 protected:
  // The template refers to the component by this name, so it must be registered before the
  // template is loaded.
  void SetUp() override { engine::ComponentRegistry::Register<IconHolder>("IconHolder"); }
  ScratchDir m_Dir;
  engine::Context m_Context;
};

TEST_F(AssetReferenceTest, TemplateFieldsFindAssetsOfOtherBundlesAndTheirOwn) {
  BundleSource src(m_Dir.path() / "src");
  // The icon reference spells its bundle "Common" though it is defined as "common", so bundle
  // names match whatever their case. The material names no bundle and is looked up in ui, where
  // the template itself lives.
  src.File("common/icon.png", PngBytes(2, 2))
      .File("ui/glow.material.json", R"({"shader": "Glow"})")
      .File("ui/item.template.json",
            TemplateJson("Item", json::array({{{"type", "IconHolder"},
                                               {"icon", {{"bundle", "Common"}, {"asset", "icon"}}},
                                               {"material", {{"asset", "glow"}}}}})))
      .Define("common", {"common/icon.png"})
      .Define("ui", {"ui/glow.material.json", "ui/item.template.json"});
  ASSERT_TRUE(src.Pack(m_Dir.path() / "out").ok());

  // Both bundles must be open before the item is loaded, since a reference resolves only against
  // loaded bundles and does not open one itself.
  auto common = engine::Bundle::Open(m_Dir.path() / "out" / "common").value_or(nullptr);
  auto ui = engine::Bundle::Open(m_Dir.path() / "out" / "ui").value_or(nullptr);
  ASSERT_NE(common, nullptr);
  ASSERT_NE(ui, nullptr);
  auto item = ui->LoadAsset<engine::SceneObjectTemplate>("item");
  ASSERT_NE(item, nullptr);
  auto* holder = item->root()->GetComponent<IconHolder>();
  ASSERT_NE(holder, nullptr);
  // Comparing pointers shows that the field shares the instance the bundle hands out and has no
  // copy of its own.
  EXPECT_EQ(holder->icon, common->LoadAsset<engine::Sprite>("icon"));
  EXPECT_EQ(holder->material, ui->LoadAsset<engine::Material>("glow"));

  engine::SceneObject& clone = engine::Instantiate(*item->root());
  auto* copy = clone.GetComponent<IconHolder>();
  ASSERT_NE(copy, nullptr);
  // Cloning copies the scene object and its components but not the assets: both holders point to
  // the same sprite and material.
  EXPECT_EQ(copy->icon, holder->icon);
  EXPECT_EQ(copy->material, holder->material);
}

TEST_F(AssetReferenceTest, AnAssetMadeInCodeSurvivesAClone) {
  engine::SceneObject& original = engine::SceneObject::Create("Holder");
  auto& holder = original.AddComponent<IconHolder>();
  // This sprite comes from no bundle, so there is no reference by which it could be found again.
  // The clone has to receive the pointer itself.
  holder.icon = std::make_shared<engine::Sprite>("dot", nullptr, engine::Rect(), engine::Vector2());
  engine::SceneObject& clone = engine::Instantiate(original);
  EXPECT_EQ(clone.GetComponent<IconHolder>()->icon, holder.icon);
}

// Both lookups give null, and the error text tells them apart. A reference to a bundle that is not
// loaded explains itself, while an empty reference just means that no asset was chosen and leaves
// the error empty.
TEST_F(AssetReferenceTest, ReferenceToAnUnloadedBundleSaysSo) {
  const auto unloaded =
      engine::ResolveAssetRef({"nowhere", "icon", "sprite"}, engine::AssetKind::Sprite);
  EXPECT_EQ(unloaded.value_or(nullptr), nullptr);
  EXPECT_EQ(unloaded.error(), "sprite icon: bundle nowhere is not loaded");
  const auto empty = engine::ResolveAssetRef({}, engine::AssetKind::Sprite);
  EXPECT_EQ(empty.value_or(nullptr), nullptr);
  EXPECT_TRUE(empty.error().empty());
}

}  // namespace
