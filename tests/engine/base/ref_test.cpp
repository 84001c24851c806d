// Weak references, handles and deferred destroy.
#include <gtest/gtest.h>

#include <set>

#include "base_fixture.h"

namespace engine::testing {
namespace {

// Checks how references and handles behave while an object lives, after its destruction is
// requested, and once its memory is gone. Destroy marks the subtree at once, yet a reference still
// returns the pointer until EndOfFrame, when it turns null. Handles must not resolve to a later
// object that takes a freed slot. The two small component types give a base and a derived class
// for the conversion tests.
class Health : public Component {};
class Boss : public Health {};

using RefTest = BaseTest;

TEST_F(RefTest, InstanceIdsAreUniqueAndNeverReused) {
  std::set<int> ids;
  for (int i = 0; i < 3; ++i) {
    SceneObject& o = SceneObject::Create("o");
    ids.insert(o.instanceId());
    ids.insert(o.transform().instanceId());
    Destroy(o);
    EndOfFrame();
  }
  SceneObject& later = SceneObject::Create("later");
  ids.insert(later.instanceId());
  // Three rounds with an object and its transform give 6 ids, and the last object adds 1. A
  // repeated id would make the set smaller than 7.
  EXPECT_EQ(ids.size(), 7u);
}

TEST_F(RefTest, DestroyIsDeferredButVisibleAtOnce) {
  SceneObject& parent = SceneObject::Create("parent");
  SceneObject& child = SceneObject::Create("child", &parent.transform());
  Health& hp = child.AddComponent<Health>();
  Ref<SceneObject> parentRef(parent);
  Ref<SceneObject> childRef(child);
  Ref<Health> hpRef(hp);

  Destroy(parent);
  // Asked for: every object and component of the subtree says so, but memory stays.
  EXPECT_TRUE(parent.isDestroyed());
  EXPECT_TRUE(child.isDestroyed());
  EXPECT_TRUE(hp.isDestroyed());
  EXPECT_EQ(parentRef.get(), &parent);
  // In this interval get() and alive() disagree: the pointer can still be read, but the object
  // counts as gone. Code that must ignore objects about to be destroyed has to ask alive().
  EXPECT_FALSE(parentRef.alive());
  EXPECT_EQ(SceneObject::Find("child"), nullptr);
  EXPECT_EQ(child.GetComponent<Health>(), nullptr);

  EndOfFrame();
  EXPECT_EQ(parentRef.get(), nullptr);
  EXPECT_EQ(childRef.get(), nullptr);
  EXPECT_EQ(hpRef.get(), nullptr);
  EXPECT_FALSE(static_cast<bool>(hpRef));
}

TEST_F(RefTest, StaleHandleNeverMatchesTheObjectThatReusesItsSlot) {
  SceneObject& first = SceneObject::Create("first");
  // The handle is taken before the destroy, as it could be kept by any holder that is not told
  // about it.
  const Handle old = first.handle();
  Destroy(first);
  EndOfFrame();
  // New objects take the freed slots; the old handle must not resolve to any of them.
  for (int i = 0; i < 4; ++i) {
    SceneObject::Create("next");
  }
  EXPECT_EQ(ResolveHandle(old), nullptr);
  // A default handle and one with made-up numbers must give null instead of failing.
  EXPECT_EQ(ResolveHandle(Handle{}), nullptr);
  EXPECT_EQ(ResolveHandle(Handle{999999, 1}), nullptr);
}

TEST_F(RefTest, ConversionsAndCasts) {
  SceneObject& o = SceneObject::Create("o");
  Boss& boss = o.AddComponent<Boss>();
  Ref<Boss> bossRef(boss);
  Ref<Health> asHealth = bossRef;  // derived to base
  Ref<Component> asComponent = asHealth;
  EXPECT_EQ(asHealth.get(), &boss);
  EXPECT_TRUE(asComponent == bossRef.get());
  EXPECT_EQ(DynamicCast<Boss>(asComponent).get(), &boss);
  // The reference is valid but its component is no Transform, so the cast gives an empty
  // reference.
  EXPECT_EQ(DynamicCast<Transform>(asComponent).get(), nullptr);
  EXPECT_EQ(RefFromHandle<Boss>(boss.handle()).get(), &boss);
  EXPECT_EQ(RefFromHandle<Transform>(boss.handle()).get(), nullptr);  // wrong type: empty
  EXPECT_TRUE(Ref<Health>() == Ref<Health>(nullptr));
}

TEST_F(RefTest, ComponentDestroyKeepsTheObjectAndTransformCannotGo) {
  SceneObject& o = SceneObject::Create("o");
  Health& hp = o.AddComponent<Health>();
  Ref<Health> ref(hp);
  // A scene object needs its transform, so the request is logged as an error and ignored; the
  // transform is not even marked.
  Destroy(o.transform());
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "cannot be destroyed on its own"));
  EXPECT_FALSE(o.transform().isDestroyed());
  Destroy(hp);
  EndOfFrame();
  EXPECT_EQ(ref.get(), nullptr);
  // The one component left is the transform, which counts as a component of the object.
  EXPECT_EQ(o.components().size(), 1u);
  EXPECT_FALSE(o.isDestroyed());
}

}  // namespace
}  // namespace engine::testing
