// Clone: the copy of a hierarchy with references inside it remapped to the copy.
#include <gtest/gtest.h>

#include "base_fixture.h"

namespace engine::testing {
namespace {

// Checks how Instantiate copies a tree of objects and components. The tests build an original,
// clone it, then compare addresses and values on both sides. Copying goes through each component's
// Reflect, so a field that Reflect does not declare keeps its initial value in the clone. A
// reference to something inside the copied tree is redirected to its counterpart, while one that
// points outside keeps its target. Further tests cover placement, clones of dormant templates in
// the storage scene, and replaced transform types.
class Target : public Component {
 public:
  int value = 0;
  void Reflect(Reflector& r) override { r.Field("value", value); }
};

// A plain struct with its own non-virtual Reflect. Held in a vector, it puts a reference two
// levels below the component, so remapping has to descend through list items and their fields.
struct Slot {
  Ref<Target> target;
  void Reflect(Reflector& r) { r.Field("target", target); }
};

// Carries a reference in each position that remapping must reach: direct fields of object,
// component and transform type, a list, and a list of structs.
class Holder : public Component {
 public:
  Ref<SceneObject> self;
  Ref<SceneObject> object;
  Ref<Target> target;
  Ref<Transform> transformRef;
  std::vector<Ref<SceneObject>> list;
  std::vector<Slot> slots;
  int notReflected = 0;
  // Tells three states apart: -1 means OnCreate has not run, -2 means it ran without a target, and
  // another number is the target's value at that moment. It is left out of Reflect, so a clone
  // cannot inherit the original's result.
  int seenInCreate = -1;

  void Reflect(Reflector& r) override {
    r.Field("self", self);
    r.Field("object", object);
    r.Field("target", target);
    r.Field("transformRef", transformRef);
    r.Field("list", list);
    r.Field("slots", slots);
  }
  void OnCreate() override { seenInCreate = target ? target->value : -2; }
};

using InstantiateTest = BaseTest;

TEST_F(InstantiateTest, InsideReferencesPointIntoTheCloneAndOutsideOnesStay) {
  SceneObject& outside = SceneObject::Create("outside");
  Target& outsideTarget = outside.AddComponent<Target>();

  SceneObject& root = SceneObject::Create("root");
  SceneObject& a = SceneObject::Create("a", &root.transform());
  SceneObject& b = SceneObject::Create("b", &a.transform());
  Target& bt = b.AddComponent<Target>();
  bt.value = 7;
  // The object is active, so OnCreate runs inside this call, before the target is set below. The
  // original therefore records -2, and the 7 expected on the clone must come from the clone's own
  // OnCreate.
  Holder& rh = root.AddComponent<Holder>();
  rh.self = Ref<SceneObject>(root);
  rh.object = Ref<SceneObject>(b);
  rh.target = Ref<Target>(bt);
  rh.transformRef = Ref<Transform>(a.transform());
  // Mixes inside and outside references so that each item has to be decided separately: the first
  // and third are remapped, and the middle one stays.
  rh.list = {Ref<SceneObject>(a), Ref<SceneObject>(outside), Ref<SceneObject>(b)};
  rh.slots = {{Ref<Target>(bt)}, {Ref<Target>(outsideTarget)}};
  // A value other than the default, so the later check for 0 shows that the clone did not receive
  // it.
  rh.notReflected = 99;
  Holder& ah = a.AddComponent<Holder>();
  ah.object = Ref<SceneObject>(root);  // up to the original root
  ah.target = Ref<Target>(outsideTarget);

  SceneObject& clone = Instantiate(root);
  EXPECT_EQ(clone.name(), "root(Clone)");
  Transform* ca = clone.transform().Find("a");
  ASSERT_NE(ca, nullptr);
  Transform* cb = clone.transform().Find("a/b");
  ASSERT_NE(cb, nullptr);
  Target* cbt = cb->sceneObject().GetComponent<Target>();
  ASSERT_NE(cbt, nullptr);
  // A different address with an equal value shows a real copy; sharing the original component
  // would pass the value check alone.
  EXPECT_NE(cbt, &bt);
  EXPECT_EQ(cbt->value, 7);

  Holder* ch = clone.GetComponent<Holder>();
  ASSERT_NE(ch, nullptr);
  EXPECT_EQ(ch->self.get(), &clone);
  EXPECT_EQ(ch->object.get(), &cb->sceneObject());
  EXPECT_EQ(ch->target.get(), cbt);
  EXPECT_EQ(ch->transformRef.get(), ca);
  ASSERT_EQ(ch->list.size(), 3u);
  EXPECT_EQ(ch->list[0].get(), &ca->sceneObject());
  EXPECT_EQ(ch->list[1].get(), &outside);
  EXPECT_EQ(ch->list[2].get(), &cb->sceneObject());
  ASSERT_EQ(ch->slots.size(), 2u);
  EXPECT_EQ(ch->slots[0].target.get(), cbt);
  EXPECT_EQ(ch->slots[1].target.get(), &outsideTarget);
  EXPECT_EQ(ch->notReflected, 0);  // only declared fields are copied
  EXPECT_EQ(ch->seenInCreate, 7);  // OnCreate runs after every field is in place

  Holder* cah = ca->sceneObject().GetComponent<Holder>();
  ASSERT_NE(cah, nullptr);
  // The reference points upwards, from a child to the root being cloned. Remapping must therefore
  // cover the whole tree and not just objects below the holder.
  EXPECT_EQ(cah->object.get(), &clone);
  EXPECT_EQ(cah->target.get(), &outsideTarget);

  // The original is untouched.
  EXPECT_EQ(rh.target.get(), &bt);
  // Remapping must write to the clone's fields alone; the original keeps pointing at its own tree.
  EXPECT_EQ(ah.object.get(), &root);
}

TEST_F(InstantiateTest, CopiesStateAndPlacement) {
  SceneObject& parent = SceneObject::Create("parent");
  parent.transform().setLocalPosition({10, 0, 0});
  SceneObject& original = SceneObject::Create("orig");
  original.transform().setLocalPosition({1, 2, 3});
  original.transform().setLocalScale({2, 2, 2});
  original.setLayer(5);
  Target& t = original.AddComponent<Target>();
  t.setEnabled(false);
  SceneObject& hidden = SceneObject::Create("hidden", &original.transform());
  hidden.SetActive(false);

  SceneObject& clone = Instantiate(original, &parent.transform());
  EXPECT_EQ(clone.transform().parent(), &parent.transform());
  EXPECT_TRUE(ApproxEqual(clone.transform().localPosition(), Vector3(1, 2, 3)));
  // The clone keeps its local position under the new parent rather than its old world position: 10
  // + 1 gives x = 11.
  EXPECT_TRUE(ApproxEqual(clone.transform().position(), Vector3(11, 2, 3)));
  EXPECT_TRUE(ApproxEqual(clone.transform().localScale(), Vector3(2, 2, 2)));
  EXPECT_EQ(clone.layer(), 5);
  EXPECT_FALSE(clone.GetComponent<Target>()->enabled());
  // The path lookup on a transform also finds inactive children, so the hidden child can be
  // reached and its own flag read.
  EXPECT_FALSE(clone.transform().Find("hidden")->sceneObject().activeSelf());

  // This overload replaces the original's position and rotation with the given ones, so (1, 2, 3)
  // must not show up in the result.
  SceneObject& placed = Instantiate(original, Vector3(0, 5, 0), Quaternion::Euler(0, 90, 0));
  EXPECT_TRUE(ApproxEqual(placed.transform().position(), Vector3(0, 5, 0)));
  EXPECT_TRUE(ApproxEqual(placed.transform().forward(), Vector3::Right(), 1e-4f));

  // Cloning through a component hands back the counterpart.
  Target* ct = Instantiate(t);
  ASSERT_NE(ct, nullptr);
  EXPECT_NE(ct, &t);
  EXPECT_EQ(ct->sceneObject().name(), "orig(Clone)");
}

TEST_F(InstantiateTest, TemplatesInStorageStayDormantAndTheirClonesRun) {
  Recorder::Calls().clear();
  SceneObject& prefab = SceneObject::CreateIn(SceneManager::storageScene(), "prefab");
  prefab.AddComponent<Recorder>();
  // AddComponent on an active object would call OnCreate at once; in the storage scene both
  // OnCreate and OnEnable are held back.
  EXPECT_TRUE(Recorder::Calls().empty());
  EXPECT_FALSE(prefab.activeInHierarchy());
  EXPECT_EQ(SceneObject::Find("prefab"), nullptr);

  SceneObject& clone = Instantiate(prefab);
  EXPECT_TRUE(clone.activeInHierarchy());
  // The clone goes to the active scene instead of the template's scene, which is what lets it run.
  EXPECT_EQ(&clone.scene(), &SceneManager::activeScene());
  // The recorded names already carry the suffix, so the clone is renamed before its first
  // lifecycle call.
  EXPECT_EQ(Recorder::Calls(),
            (std::vector<std::string>{"prefab(Clone):OnCreate", "prefab(Clone):OnEnable"}));
  // Destroying a dormant template calls nothing.
  Recorder::Calls().clear();
  Destroy(prefab);
  EndOfFrame();
  EXPECT_TRUE(Recorder::Calls().empty());
}

TEST_F(InstantiateTest, DerivedTransformTypesAreCloned) {
  // Extends the transform with a field of its own. Reflect calls the base version first; without
  // that call the inherited fields would not be declared for this type.
  struct Panel : Transform {
    float width = 0;
    void Reflect(Reflector& r) override {
      Transform::Reflect(r);
      r.Field("width", width);
    }
  };
  SceneObject& o = SceneObject::Create("ui");
  // Added before the type is changed, so the later child count shows that existing children are
  // carried over to the new transform.
  SceneObject::Create("kid", &o.transform());
  Panel* panel = o.SetTransformType<Panel>();
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(&o.transform(), panel);
  // Asking for the type the object already has returns the same transform and makes no second one.
  EXPECT_EQ(o.SetTransformType<Panel>(), panel);
  EXPECT_EQ(panel->childCount(), 1u);
  panel->width = 120;
  panel->setLocalPosition({4, 0, 0});

  SceneObject& clone = Instantiate(o);
  // The cast shows that the clone's transform has the derived type, since a plain Transform would
  // give null here.
  auto* clonePanel = dynamic_cast<Panel*>(&clone.transform());
  ASSERT_NE(clonePanel, nullptr);
  EXPECT_EQ(clonePanel->width, 120);
  EXPECT_TRUE(ApproxEqual(clonePanel->localPosition(), Vector3(4, 0, 0)));
}

}  // namespace
}  // namespace engine::testing
