// The dependency manifest and the built-in resources of the data folder.
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/assets/builtin_resources.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_manifest.h"
#include "engine/assets/texture.h"
#include "engine/context/context.h"
#include "tests/support/bundle_fixture.h"

namespace {

using namespace morna_test;

// Dependency lists come back in the order in which they were written, so "all" gives c, b while
// "direct" gives b, c. An entry without lists and a bundle the manifest does not know both answer
// with an empty list. Bundle b appears only as a dependency, so it is not among the bundles.
TEST(BundleManifestTest, AnswersDependenciesAndRejectsBadShapes) {
  auto manifest = engine::BundleManifest::Parse(
      R"({"bundles": {"a": {"direct": ["b", "c"], "all": ["c", "b"]}, "c": {}}})");
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->GetAllDependencies("a"), (std::vector<std::string>{"c", "b"}));
  EXPECT_EQ(manifest->GetDirectDependencies("a"), (std::vector<std::string>{"b", "c"}));
  EXPECT_TRUE(manifest->GetAllDependencies("c").empty());
  EXPECT_TRUE(manifest->GetAllDependencies("unknown").empty());
  EXPECT_EQ(manifest->GetAllBundles(), (std::vector<std::string>{"a", "c"}));

  // Writing the manifest out and parsing it again must keep the dependency order too.
  auto again = engine::BundleManifest::Parse(manifest->ToJson());
  ASSERT_TRUE(again);
  EXPECT_EQ(again->GetAllDependencies("a"), manifest->GetAllDependencies("a"));

  // The three wrong shapes: a top level that is no object, bundles that are no object, and a
  // dependency that is no string.
  for (const char* bad : {"[]", R"({"bundles": []})", R"({"bundles": {"a": {"all": [1]}}})"}) {
    EXPECT_FALSE(engine::BundleManifest::Parse(bad)) << bad;
  }
}

// Packing writes the manifest as a bundle of its own, the file StreamingAssets, next to the
// others.
TEST(BundleManifestTest, PackedManifestBundleHoldsIt) {
  ScratchDir dir;
  BundleSource src(dir.path() / "src");
  src.File("a.txt", "a").File("b.txt", "b").Define("a", {"a.txt"}, {"b"}).Define("b", {"b.txt"});
  ASSERT_TRUE(src.Pack(dir.path() / "out").ok());
  auto bundle = engine::Bundle::Open(dir.path() / "out" / "StreamingAssets").value_or(nullptr);
  ASSERT_NE(bundle, nullptr);
  auto manifest = engine::BundleManifest::FromBundle(*bundle);
  ASSERT_TRUE(manifest) << manifest.error();
  EXPECT_EQ(manifest->GetAllDependencies("a"), (std::vector<std::string>{"b"}));
  bundle->Unload(true);
}

class BuiltinResourcesTest : public ::testing::Test {
 protected:
  // Built-in resources are looked up in the "builtin" folder below the data path, so the path must
  // point at the scratch folder before a test loads anything.
  void SetUp() override { engine::Application::setDataPath(m_Dir.path().string()); }
  ScratchDir m_Dir;
  engine::Context m_Context;
};

TEST_F(BuiltinResourcesTest, FindsFilesByPathWithoutExtension) {
  WriteRaw(m_Dir.path() / "builtin" / "language.json", R"({"zh": "开始"})");
  WriteRaw(m_Dir.path() / "builtin" / "ui" / "tips.txt", "tip");
  WriteRaw(m_Dir.path() / "builtin" / "ui" / "logo.png", PngBytes(2, 2));

  auto language = engine::BuiltinResources::LoadText("language");
  ASSERT_NE(language, nullptr);
  EXPECT_EQ(language->text(), R"({"zh": "开始"})");
  EXPECT_EQ(language->name(), "language");
  EXPECT_EQ(engine::BuiltinResources::LoadText("language"), language) << "shared while held";
  ASSERT_NE(engine::BuiltinResources::LoadText("ui/tips"), nullptr);
  EXPECT_EQ(engine::BuiltinResources::LoadText("ui/tips")->text(), "tip");
  auto logo = engine::BuiltinResources::Load<engine::Texture>("ui/logo");
  ASSERT_NE(logo, nullptr);
  EXPECT_TRUE(logo->isReadable());
  EXPECT_EQ(engine::BuiltinResources::LoadText("ui/logo"), nullptr) << "a png is no text";
  EXPECT_EQ(engine::BuiltinResources::LoadText("absent"), nullptr);
}

TEST_F(BuiltinResourcesTest, PathsLeavingTheFolderAreRefused) {
  // This file really exists one level above "builtin", so a null result for "../secret" cannot
  // come from a missing file.
  WriteRaw(m_Dir.path() / "secret.txt", "outside");
  LogCapture log;
  for (const char* path : {"../secret", "/etc/hostname", "ui/../../secret", ""}) {
    EXPECT_EQ(engine::BuiltinResources::LoadText(path), nullptr) << path;
  }
  // Each of the four paths, the empty one included, must log its own refusal.
  EXPECT_EQ(log.Count("is refused"), 4u);
}

}  // namespace
