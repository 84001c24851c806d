/*
 * Loads templates and whole scenes and checks where the objects end up. A template goes into the
 * storage scene, and Instantiate makes a clone of it in the active scene whose references point
 * into the clone. The scene tests write files into the build folder, install that folder as the
 * source for SceneManager, and then load by name. A load that fails must leave the running scene
 * as it was.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/serial/scene_file.h"
#include "engine/serial/scene_source.h"
#include "tests/engine/serial/serial_fixture.h"

using engine::LoadResult;
using engine::SceneManager;
using engine::SceneObject;
using serial_test::FieldProbe;
using serial_test::Label;
using ::testing::HasSubstr;

namespace {

// An inactive root whose probe refers to a child, to a component two levels down, and to a list
// that includes the root itself. References start with the root's own name.
constexpr const char* kEnemy = R"({"objects": [{
  "name": "Enemy", "active": false,
  "components": [{"type": "FieldProbe",
                  "target": {"ref": "Enemy/Gun"},
                  "title": {"ref": "Enemy/Gun/Muzzle", "component": "Label"},
                  "targets": [{"ref": "Enemy"}, {"ref": "Enemy/Gun"}]}],
  "children": [{"name": "Gun", "children": [
    {"name": "Muzzle", "components": [{"type": "Label", "text": "flash"}]}]}]
}]})";

void WriteFile(const std::filesystem::path& path, const std::string& text) {
  // The parent folders must exist before the stream opens, since opening a file does not create
  // them.
  std::filesystem::create_directories(path.parent_path());
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be read at once. A file left by an earlier run is overwritten.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

TEST_F(SerialTest, TemplateLoadsIntoStorageAndItsCloneReferencesItself) {
  LoadResult result = engine::LoadTemplateText(kEnemy, "enemy.json");
  ASSERT_TRUE(result.ok);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());
  SceneObject* original = result.root();
  ASSERT_NE(original, nullptr);
  EXPECT_EQ(&original->scene(), &SceneManager::storageScene());
  EXPECT_FALSE(original->activeSelf());  // inactive as written
  EXPECT_EQ(SceneObject::Find("Enemy"), nullptr);

  // Copying the reference fields as they are would leave the clone pointing at the stored
  // template. The checks below require its own Gun, its own Label and, for the first list entry,
  // the clone itself.
  SceneObject& clone = engine::Instantiate(*original);
  EXPECT_EQ(&clone.scene(), &SceneManager::activeScene());
  EXPECT_FALSE(clone.activeSelf());
  FieldProbe* probe = clone.GetComponent<FieldProbe>();
  ASSERT_NE(probe, nullptr);
  SceneObject& gun = clone.transform().Find("Gun")->sceneObject();
  SceneObject& muzzle = clone.transform().Find("Gun/Muzzle")->sceneObject();
  EXPECT_EQ(probe->target.get(), &gun);
  EXPECT_EQ(probe->title.get(), muzzle.GetComponent<Label>());
  ASSERT_EQ(probe->targets.size(), 2u);
  EXPECT_EQ(probe->targets[0].get(), &clone);
  EXPECT_EQ(probe->targets[1].get(), &gun);
  // The template itself is untouched.
  EXPECT_EQ(original->GetComponent<FieldProbe>()->target.get(),
            &original->transform().Find("Gun")->sceneObject());
}

TEST_F(SerialTest, SceneManagerLoadsSceneFilesByPath) {
  const auto root = std::filesystem::path(MORNA_BINARY_DIR) / "tests" / "serial-scenes";
  WriteFile(root / "levels" / "one.json", R"({"objects": [
      {"name": "Hud", "keepAcrossScenes": true, "layer": "UI"},
      {"name": "Ground", "components": [{"type": "Label", "text": "grass"}]}]})");
  WriteFile(root / "levels" / "two.json", R"({"objects": [{"name": "Sky"}]})");
  WriteFile(root / "levels" / "broken.json", R"({"objects": [)");
  WriteFile(root / "levels" / "wrong.json", R"({"things": []})");
  // This table has two names, so the "UI" of the Hud is layer 1 here.
  engine::InstallSceneFileSource(root, {{"Default", "UI"}});

  engine::Scene* one = SceneManager::LoadScene("levels/one.json");
  ASSERT_NE(one, nullptr);
  EXPECT_EQ(&SceneManager::activeScene(), one);
  SceneObject* ground = SceneObject::Find("Ground");
  ASSERT_NE(ground, nullptr);
  EXPECT_EQ(&ground->scene(), one);
  EXPECT_EQ(ground->GetComponent<Label>()->text, "grass");
  SceneObject* hud = SceneObject::Find("Hud");
  ASSERT_NE(hud, nullptr);
  EXPECT_TRUE(hud->keptAcrossScenes());
  EXPECT_EQ(hud->layer(), 1);
  EXPECT_THAT(Errors(), ::testing::IsEmpty());

  // A missing, malformed or misshapen file, or a name leaving the folder, changes nothing.
  for (const char* name :
       {"levels/none", "levels/broken", "levels/wrong", "../serial-scenes/x", "/etc/hosts"}) {
    SCOPED_TRACE(name);
    // Cleared on each pass, so the check for an error below cannot be met by a line from the
    // previous name.
    log->Clear();
    EXPECT_EQ(SceneManager::LoadScene(name), nullptr);
    EXPECT_EQ(&SceneManager::activeScene(), one);
    // The old scene's object is still alive, so the current scene may be torn down only once the
    // new document has proved usable.
    EXPECT_FALSE(ground->isDestroyed());
    EXPECT_FALSE(Errors().empty());
  }
  // The loop left lines from its last name in the log, and front() must be the line of the load
  // that follows.
  log->Clear();
  SceneManager::LoadScene("levels/broken");
  EXPECT_THAT(Errors().front(), HasSubstr("broken.json: malformed JSON"));

  // The ending is optional; the kept object survives the change of scene.
  ASSERT_NE(SceneManager::LoadScene("levels/two"), nullptr);
  // A successful load destroys the objects of the old scene, except for roots that are kept, such
  // as the Hud.
  EXPECT_TRUE(ground->isDestroyed());
  EXPECT_FALSE(hud->isDestroyed());
  EXPECT_NE(SceneObject::Find("Sky"), nullptr);
}

// Needs no fixture, because the result comes from the name alone and the folder /game does not
// have to exist.
TEST(SceneFilePath, NamesStayInsideTheRoot) {
  const std::filesystem::path root = "/game";
  EXPECT_EQ(engine::SceneFilePath(root, "a/b"), std::filesystem::path("/game/a/b.json"));
  // An ending that is already there is not added twice.
  EXPECT_EQ(engine::SceneFilePath(root, "a/b.json"), std::filesystem::path("/game/a/b.json"));
  EXPECT_EQ(engine::SceneFilePath(root, ""), std::nullopt);
  EXPECT_EQ(engine::SceneFilePath(root, "/etc/passwd"), std::nullopt);
  // The first ".." only cancels "a", and the second would climb out of /game, so the name is
  // refused. An absolute path and an empty name give no path either.
  EXPECT_EQ(engine::SceneFilePath(root, "a/../../x"), std::nullopt);
}
