// Scenes: loading, unloading, survival across scene changes, and lookup across scenes.
#include <gtest/gtest.h>

#include "base_fixture.h"

namespace engine::testing {
namespace {

// Checks how scenes are loaded, unloaded and reset, and what survives. Loading marks the old
// scene's objects as destroyed at once, while their callbacks and the release of memory wait for
// EndOfFrame. Kept objects live in a persistent scene, outside the number of loaded scenes.
// Builders run with lifecycle calls held back, so references can be set first. The last test
// covers creating components by registered name.
class SceneTest : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    Recorder::Calls().clear();
  }
};

TEST_F(SceneTest, LoadingASceneDestroysAllButTheKeptObjects) {
  SceneObject& root = SceneObject::Create("MgrRoot");
  SceneObject& mgr = SceneObject::Create("CAudioMgr", &root.transform());
  mgr.AddComponent<Recorder>();
  // The root is kept, and its child with the recorder is kept along with it.
  KeepAcrossScenes(root);
  SceneObject& panel = SceneObject::Create("Panel");
  panel.AddComponent<Recorder>();
  Ref<SceneObject> panelRef(panel);
  // Removes the calls from adding the components, so the list later shows what the scene change
  // caused.
  Recorder::Calls().clear();

  Scene& next = SceneManager::LoadScene("level1", [](Scene&) { SceneObject::Create("Enemy"); });
  EXPECT_EQ(&SceneManager::activeScene(), &next);
  // The old scene no longer counts, although its objects are not freed until the end of the frame.
  EXPECT_EQ(SceneManager::sceneCount(), 1u);
  EXPECT_TRUE(panel.isDestroyed());
  EXPECT_EQ(SceneObject::Find("Panel"), nullptr);
  EXPECT_EQ(SceneObject::Find("CAudioMgr"), &mgr);  // persistent objects are found too
  EXPECT_EQ(SceneObject::Find("MgrRoot/CAudioMgr"), &mgr);
  EXPECT_NE(SceneObject::Find("Enemy"), nullptr);
  EXPECT_TRUE(mgr.keptAcrossScenes());

  EndOfFrame();
  EXPECT_EQ(panelRef.get(), nullptr);
  // The kept manager has a recorder as well, so its absence here shows that it was neither
  // disabled nor destroyed.
  EXPECT_EQ(Recorder::Calls(), (std::vector<std::string>{"Panel:OnDisable", "Panel:OnDestroy"}));
  EXPECT_FALSE(mgr.isDestroyed());
}

TEST_F(SceneTest, KeepingAChildKeepsItsRootWithAWarning) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root.transform());
  KeepAcrossScenes(child);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Warning, "'child' is not a root object"));
  // Keeping works on whole trees, so the flag goes to the root; the warning tells the caller that
  // more was kept than asked for.
  EXPECT_TRUE(root.keptAcrossScenes());
  // A null builder is accepted and gives an empty scene.
  SceneManager::LoadScene("next", nullptr);
  EndOfFrame();
  EXPECT_FALSE(child.isDestroyed());

  // A kept object moved under a scene object belongs to that scene from then on.
  SceneObject& local = SceneObject::Create("local");
  child.transform().SetParent(&local.transform());
  // Changing the parent takes the child out of the kept tree, so the next load destroys it with
  // its new parent.
  EXPECT_FALSE(child.keptAcrossScenes());
  SceneManager::LoadScene("again", nullptr);
  EXPECT_TRUE(child.isDestroyed());
}

TEST_F(SceneTest, BuildersSetReferencesBeforeLifecycleCalls) {
  // Records whether the peer was already set when OnCreate ran. It replaces the base OnCreate, so
  // there is one entry for the call.
  struct NeedsPeer : Recorder {
    Ref<SceneObject> peer;
    void OnCreate() override { Note(peer ? "OnCreate with peer" : "OnCreate alone"); }
  };
  SceneManager::LoadScene("s", [](Scene& scene) {
    SceneObject& a = SceneObject::CreateIn(scene, "a");
    SceneObject& b = SceneObject::CreateIn(scene, "b");
    // The peer is assigned after AddComponent returns. That is in time because the load holds
    // OnCreate back until the builder has finished.
    a.AddComponent<NeedsPeer>().peer = Ref<SceneObject>(b);
    EXPECT_TRUE(Recorder::Calls().empty());
  });
  EXPECT_EQ(Recorder::Calls(), (std::vector<std::string>{"a:OnCreate with peer", "a:OnEnable"}));
}

TEST_F(SceneTest, LoadByNameThroughTheSource) {
  SceneObject::Create("stays");
  EXPECT_EQ(SceneManager::LoadScene("menu"), nullptr);  // no source yet
  // The source maps a name to a builder. An empty builder means that the name is unknown, and the
  // load then fails with an error.
  SceneManager::SetSceneSource([](const std::string& name) -> SceneManager::SceneBuilder {
    if (name != "menu") {
      return {};
    }
    return [](Scene&) { SceneObject::Create("Menu"); };
  });
  EXPECT_EQ(SceneManager::LoadScene("nowhere"), nullptr);
  // One error comes from loading without a source and one from the unknown name.
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 2u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "'nowhere'"));
  EXPECT_NE(SceneObject::Find("stays"), nullptr);  // a failed load changes nothing

  Scene* menu = SceneManager::LoadScene("menu");
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->name(), "menu");
  EXPECT_NE(SceneObject::Find("Menu"), nullptr);
  EXPECT_EQ(SceneObject::Find("stays"), nullptr);
}

TEST_F(SceneTest, AdditiveScenesAndUnload) {
  Scene& first = SceneManager::activeScene();
  SceneObject::Create("one");
  // Additive mode leaves the scenes already loaded in place, so objects of both can be found.
  Scene& second = SceneManager::LoadScene(
      "second", [](Scene&) { SceneObject::Create("two"); }, LoadSceneMode::Additive);
  EXPECT_EQ(SceneManager::sceneCount(), 2u);
  EXPECT_EQ(SceneManager::GetScene("second"), &second);
  EXPECT_EQ(SceneManager::GetSceneAt(0), &first);
  EXPECT_NE(SceneObject::Find("one"), nullptr);
  EXPECT_NE(SceneObject::Find("two"), nullptr);

  EXPECT_TRUE(SceneManager::UnloadScene("second"));
  EXPECT_EQ(&SceneManager::activeScene(), &first);
  EXPECT_EQ(SceneObject::Find("two"), nullptr);
  // A loaded scene must remain, so unloading the last one is refused and logged.
  EXPECT_FALSE(SceneManager::UnloadScene(first));  // the last one stays
  EXPECT_FALSE(SceneManager::UnloadScene("second"));
  // The refused last scene and the name that was already unloaded each log one error.
  EXPECT_EQ(m_Log->Count(LogLevel::Error), 2u);
  EndOfFrame();
  EXPECT_EQ(SceneManager::sceneCount(), 1u);
}

TEST_F(SceneTest, ResetDestroysEverythingWithCallbacks) {
  SceneObject& kept = SceneObject::Create("kept");
  kept.AddComponent<Recorder>();
  KeepAcrossScenes(kept);
  SceneObject::Create("plain").AddComponent<Recorder>();
  Recorder::Calls().clear();
  // Taken after the set-up, so the difference below counts just what Reset removes.
  const std::size_t before = Object::LiveCount();
  SceneManager::Reset();
  // Two recorders with OnDisable and OnDestroy each give 4 calls. There is no EndOfFrame here:
  // Reset finishes the destruction itself, and kept objects are included.
  EXPECT_EQ(Recorder::Calls().size(), 4u);
  // Each of the two objects accounts for three live objects: itself, its transform and its
  // recorder, so 2 * 3 = 6.
  EXPECT_EQ(Object::LiveCount(), before - 6);
  EXPECT_EQ(SceneManager::persistentScene().rootCount(), 0u);
}

TEST_F(SceneTest, RegistryMakesComponentsByName) {
  struct Base : Component {};
  struct Derived : Base {};
  ComponentRegistry::Register<Base>("Base");
  // The second template argument names the base type, which is what lets a lookup by "Base" match
  // a Derived component. The base is registered first.
  ComponentRegistry::Register<Derived, Base>("Derived");
  SceneObject& o = SceneObject::Create("o");
  Component* d = o.AddComponent("Derived");
  ASSERT_NE(d, nullptr);
  EXPECT_NE(dynamic_cast<Derived*>(d), nullptr);
  EXPECT_EQ(o.GetComponent("Base"), d);  // a base name matches derived components
  EXPECT_EQ(o.GetComponent("Transform"), &o.transform());
  EXPECT_EQ(ComponentRegistry::NameOf(*d), "Derived");
  EXPECT_TRUE(ComponentRegistry::Find("Derived")->IsA(*ComponentRegistry::Find("Base")));

  // An unknown name gives null and an error, so callers have to check the pointer.
  EXPECT_EQ(o.AddComponent("Missing"), nullptr);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "no component type named 'Missing'"));
  ComponentRegistry::Register<Recorder>("Base");  // name taken by another type
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "'Base' is taken"));
  // The first registration stays in force; the refused one must not replace the type behind the
  // name.
  EXPECT_EQ(ComponentRegistry::Find("Base")->type, &typeid(Base));
}

}  // namespace
}  // namespace engine::testing
