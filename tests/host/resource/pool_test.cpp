// The plain-object pools and the scene-object pools.
#include <gtest/gtest.h>

#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "host/resource/default_pool.h"
#include "host/resource/scene_object_pool.h"
#include "tests/support/bundle_fixture.h"
#include "tests/support/context_fixture.h"

namespace {

using morna_test::LogCapture;

// Checks two kinds of pool: CDefaultPool, which caches plain objects of one type, and
// CSceneObjectPoolMgr, which keeps named pools of clones made from a template. Both are reached
// through a single instance, so the fixtures dispose it before and after a test to keep cached
// objects out of the next one. Objects leave through Allocate and return through Recycle, which
// answers false when it does not cache them. Scene objects go away at the end of a frame, so some
// tests step one before checking what is left.
struct Poolable : host::IPoolable {
  int value = 0;
  int recycled = 0;
  void OnRecycle() override {
    value = 0;
    // Not reset with value, so a test can tell one cleaning from two.
    ++recycled;
  }
};

class DefaultPoolTest : public ::testing::Test {
 protected:
  void SetUp() override { host::CSingletonProperty<host::CDefaultPool<Poolable>>::Dispose(); }
  void TearDown() override { host::CSingletonProperty<host::CDefaultPool<Poolable>>::Dispose(); }
  static host::CDefaultPool<Poolable>& Pool() { return *host::CDefaultPool<Poolable>::Instance(); }
};

TEST_F(DefaultPoolTest, OnePoolPerTypeWithFiveCachedByDefault) {
  EXPECT_EQ(host::CDefaultPool<Poolable>::Instance(), host::CDefaultPool<Poolable>::Instance());
  EXPECT_EQ(Pool().maxCount(), 5);
  std::vector<std::shared_ptr<Poolable>> objects;
  // The pool starts empty, so six calls make six separate objects, one more than the maximum of
  // five.
  for (int i = 0; i < 6; ++i) {
    objects.push_back(Pool().Allocate());
  }
  for (int i = 0; i < 5; ++i) {
    EXPECT_TRUE(Pool().Recycle(objects[static_cast<std::size_t>(i)]));
  }
  objects[5]->value = 9;
  EXPECT_FALSE(Pool().Recycle(objects[5])) << "the sixth does not fit";
  EXPECT_EQ(objects[5]->recycled, 1) << "but it is cleaned";
  EXPECT_EQ(objects[5]->value, 0);
  EXPECT_FALSE(objects[5]->isRecycle());
  EXPECT_EQ(Pool().count(), 5);

  auto again = Pool().Allocate();
  EXPECT_EQ(again, objects[4]) << "most recently recycled first";
  EXPECT_FALSE(again->isRecycle());
}

TEST_F(DefaultPoolTest, RepeatRecycleIsRefusedOnce) {
  auto obj = Pool().Allocate();
  LogCapture log;
  EXPECT_TRUE(Pool().Recycle(obj));
  EXPECT_FALSE(Pool().Recycle(obj));
  EXPECT_FALSE(Pool().Recycle(nullptr));
  EXPECT_EQ(log.Count("recycle obj is null or repeat recycle"), 2u);
  EXPECT_EQ(obj->recycled, 1);
  EXPECT_EQ(Pool().count(), 1);
}

TEST_F(DefaultPoolTest, InitMakesUpToTheSmallerCount) {
  // The count is the smaller of max and init: 3 and 10 give 3, 10 and 4 give 4. A maximum of 0
  // also gives 0, although Recycle takes it as no limit.
  const struct {
    int max, init, count;
  } cases[] = {{5, 0, 0}, {3, 10, 3}, {10, 4, 4}, {0, 3, 0}};
  for (const auto& c : cases) {
    // Objects cached by the case before would otherwise be counted in.
    host::CSingletonProperty<host::CDefaultPool<Poolable>>::Dispose();
    Pool().Init(c.max, c.init);
    EXPECT_EQ(Pool().count(), c.count) << c.max << ", " << c.init;
    EXPECT_EQ(Pool().maxCount(), c.max);
  }
}

TEST_F(DefaultPoolTest, LoweringTheMaximumDropsTheMostRecentlyRecycled) {
  Pool().Init(10, 0);
  std::vector<std::shared_ptr<Poolable>> objects;
  for (int i = 0; i < 10; ++i) {
    objects.push_back(std::make_shared<Poolable>());
  }
  for (auto& o : objects) {
    Pool().Recycle(o);
  }
  // The objects went in by index, so the cut to 4 keeps 0 to 3 and drops 4 to 9. Allocate then
  // gives 3, the newest one left.
  Pool().setMaxCount(4);
  EXPECT_EQ(Pool().count(), 4);
  EXPECT_EQ(Pool().Allocate(), objects[3]);
  EXPECT_EQ(objects[9].use_count(), 1) << "dropped: only its holder keeps it";
  // Setting 0 drops the three objects still cached; after that Recycle accepts without a limit,
  // and three new objects plus objects[3] make 4.
  Pool().setMaxCount(0);
  EXPECT_EQ(Pool().count(), 0);
  for (int i = 0; i < 3; ++i) {
    Pool().Recycle(std::make_shared<Poolable>());
  }
  EXPECT_TRUE(Pool().Recycle(objects[3]));
  EXPECT_EQ(Pool().count(), 4) << "zero means no limit";
  Pool().Clear();
  EXPECT_EQ(Pool().count(), 0);
}

class SceneObjectPoolTest : public morna_test::EngineTest {
 protected:
  void SetUp() override {
    host::CSingletonProperty<host::CSceneObjectPoolMgr>::Dispose();
    m_Template = &engine::SceneObject::CreateIn(engine::SceneManager::storageScene(), "Bullet");
  }
  void TearDown() override { host::CSingletonProperty<host::CSceneObjectPoolMgr>::Dispose(); }
  static host::CSceneObjectPoolMgr& Mgr() { return *host::CSceneObjectPoolMgr::Instance(); }
  // Runs the end-of-frame destroys.
  static void Frame() { engine::Runtime::Step(0.02); }

  engine::SceneObject* m_Template = nullptr;
};

TEST_F(SceneObjectPoolTest, PoolsLiveUnderPoolsAndMakeClonesInAdvance) {
  engine::SceneObject* pools = Mgr().poolMgrRoot();
  ASSERT_NE(pools, nullptr);
  EXPECT_EQ(pools->name(), "Pools");
  EXPECT_TRUE(pools->keptAcrossScenes());

  auto sound = Mgr().CreateSceneObjectPool(m_Template, "soundObject", 10, 1);
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->poolName(), "soundObject");
  ASSERT_NE(sound->poolRoot(), nullptr);
  EXPECT_EQ(sound->poolRoot()->parentObject(), pools);
  EXPECT_EQ(sound->poolRoot()->name(), "soundObject");
  ASSERT_EQ(sound->count(), 1);
  engine::Transform* cached = sound->poolRoot()->transform().GetChild(0);
  ASSERT_NE(cached, nullptr);
  EXPECT_FALSE(cached->sceneObject().activeSelf());

  auto unlimited = Mgr().CreateSceneObjectPool(m_Template, "unlimited", 0, 5);
  EXPECT_EQ(unlimited->count(), 0) << "no limit makes nothing in advance";
  EXPECT_TRUE(Mgr().CheckIsExistPool("unlimited"));
}

TEST_F(SceneObjectPoolTest, AllocateDetachesAndRecycleParksInactive) {
  auto pool = Mgr().CreateSceneObjectPool(m_Template, "p", 2, 1);
  // Takes the one clone made in advance, so the second Allocate has to make a new one. That is why
  // the two differ in their active state.
  auto obj = pool->Allocate();
  ASSERT_TRUE(obj.alive());
  EXPECT_EQ(obj->parentObject(), nullptr);
  EXPECT_FALSE(obj->activeSelf()) << "a cached object stays inactive; the caller activates it";
  auto fresh = pool->Allocate();
  EXPECT_TRUE(fresh->activeSelf()) << "a fresh clone has the template's state";

  LogCapture log;
  EXPECT_TRUE(pool->Recycle(obj));
  EXPECT_EQ(obj->parentObject(), pool->poolRoot());
  EXPECT_FALSE(pool->Recycle(obj)) << "already cached";
  EXPECT_EQ(log.Count("recycle obj is null or repeat recycle"), 1u);
  // This second object fills the pool of 2, so the next one meets a full pool. Recycle answers
  // false there as it does for a repeat, but also destroys the object, so the return value alone
  // does not tell a caller whether it survives.
  EXPECT_TRUE(pool->Recycle(fresh));
  auto& third = engine::SceneObject::Create("extra");
  EXPECT_FALSE(pool->Recycle(&third));
  EXPECT_TRUE(third.isDestroyed()) << "a full pool destroys what it cannot keep";
  EXPECT_EQ(log.Count("recycle obj"), 1u) << "no log for a full pool";
  EXPECT_FALSE(pool->Recycle(nullptr));
}

TEST_F(SceneObjectPoolTest, LoweringTheMaximumDestroysTheMostRecentlyRecycled) {
  auto pool = Mgr().CreateSceneObjectPool(m_Template, "p", 10, 10);
  ASSERT_EQ(pool->count(), 10);
  std::vector<engine::Ref<engine::SceneObject>> cached;
  for (std::size_t i = 0; i < 10; ++i) {
    cached.emplace_back(&pool->poolRoot()->transform().GetChild(i)->sceneObject());
  }
  // The clones lie below the root in the order they were cached, so children 4 to 9 are the newest
  // six. They are marked destroyed at once, without a frame step.
  pool->setMaxCount(4);
  EXPECT_EQ(pool->count(), 4);
  for (std::size_t i = 0; i < 10; ++i) {
    EXPECT_EQ(cached[i]->isDestroyed(), i >= 4) << i;
  }
  EXPECT_TRUE(pool->Recycle(cached[9].get()) == false) << "a destroyed object is refused";
  // The ids of the discarded objects are forgotten: a live one of the four is still "cached".
  EXPECT_FALSE(pool->Recycle(cached[0]));
}

TEST_F(SceneObjectPoolTest, ACachedObjectDestroyedFromOutsideIsNeitherCountedNorHandedOut) {
  auto pool = Mgr().CreateSceneObjectPool(m_Template, "p", 3, 3);
  ASSERT_EQ(pool->count(), 3);
  // Child 2 of three is the newest clone and so the next one Allocate would take. With it
  // destroyed, the pool has to pass over it to a live one, and the count goes from 3 to 2 and then
  // to 1.
  engine::Ref<engine::SceneObject> top(&pool->poolRoot()->transform().GetChild(2)->sceneObject());
  engine::Destroy(*top);  // a script or a scene change, not the pool
  EXPECT_EQ(pool->count(), 2) << "before the end of the frame";
  Frame();
  EXPECT_EQ(pool->count(), 2);
  auto obj = pool->Allocate();
  ASSERT_TRUE(obj.alive());
  EXPECT_NE(obj.get(), top.get());
  EXPECT_EQ(pool->count(), 1);
}

TEST_F(SceneObjectPoolTest, ManagerFindsPoolsByNameAndClearsThemAll) {
  LogCapture log;
  auto a = Mgr().CreateSceneObjectPool(m_Template, "a", 3, 2);
  auto other = &engine::SceneObject::CreateIn(engine::SceneManager::storageScene(), "Other");
  // A name in use gives back the existing pool; the other template and the sizes 9, 9 do not make
  // a second one.
  EXPECT_EQ(Mgr().CreateSceneObjectPool(other, "a", 9, 9), a);
  EXPECT_TRUE(log.Contains("repeat create pool -> a"));
  Mgr().CreateSceneObjectPool(m_Template, "b", 3, 1);
  Mgr().CreateSceneObjectPool(m_Template, "c", 3, 1);

  EXPECT_FALSE(Mgr().Allocate("nope").alive());
  EXPECT_TRUE(log.Contains("the pool is null -> nope"));
  log.Clear();
  auto& loose = engine::SceneObject::Create("loose");
  // For an unknown name Recycle leaves the object alive and logs nothing, whereas Allocate logs
  // the missing pool.
  EXPECT_FALSE(Mgr().Recycle("nope", &loose));
  EXPECT_FALSE(loose.isDestroyed());
  EXPECT_EQ(log.sink().Size(), 0u);

  auto out = Mgr().Allocate("a");
  ASSERT_TRUE(out.alive());
  // Refs taken before the clearing can tell afterwards whether their objects are gone. Pool a made
  // two clones and gave one out, so child 0 is the one left.
  engine::Ref<engine::SceneObject> rootA(a->poolRoot());
  engine::Ref<engine::SceneObject> cachedA(&rootA->transform().GetChild(0)->sceneObject());
  Mgr().ClearAllPool();
  for (const char* name : {"a", "b", "c"}) {
    EXPECT_FALSE(Mgr().CheckIsExistPool(name)) << name;
  }
  Frame();
  EXPECT_FALSE(rootA.alive());
  EXPECT_FALSE(cachedA.alive());
  EXPECT_TRUE(out.alive()) << "allocated objects are the caller's";
  EXPECT_TRUE(Mgr().CreateSceneObjectPool(m_Template, "a", 1, 0) != a) << "the name is free again";
}

TEST_F(SceneObjectPoolTest, ObjectThePoolRootLiesBelowIsNotCached) {
  // "Pools" and the pool's own root would have to become their own descendants: refused,
  // nothing cached, and clearing the pools afterwards leaves "Pools" alive. Into a full pool
  // (maximum 1) neither is destroyed either.
  for (int maxCount : {3, 1}) {
    // One clone is made in advance, so a maximum of 3 leaves room and a maximum of 1 is already
    // full. In the full pool this refusal has to win over the usual destroying of what does not
    // fit.
    auto pool = Mgr().CreateSceneObjectPool(m_Template, "p", maxCount, 1);
    engine::Ref<engine::SceneObject> pools(Mgr().poolMgrRoot());
    engine::Ref<engine::SceneObject> poolRoot(pool->poolRoot());
    m_Log.Clear();
    for (engine::SceneObject* obj : {pools.get(), poolRoot.get()}) {
      EXPECT_FALSE(pool->Recycle(obj)) << obj->name() << " max " << maxCount;
      EXPECT_TRUE(obj->activeSelf()) << obj->name();
    }
    EXPECT_EQ(m_Log.Count("it cannot be cached"), 2u);
    EXPECT_EQ(pool->count(), 1);
    // Frees the name p; otherwise the second round would get back the first pool with its maximum
    // of 3.
    Mgr().ClearAllPool();
    Frame();
    EXPECT_TRUE(pools.alive()) << "max " << maxCount;
    EXPECT_EQ(Mgr().poolMgrRoot(), pools.get());
    EXPECT_FALSE(poolRoot.alive());
  }
}

TEST_F(SceneObjectPoolTest, ClearingOnePoolLeavesTheTemplate) {
  auto pool = Mgr().CreateSceneObjectPool(m_Template, "p", 3, 2);
  Mgr().ClearSceneObjectPool("p");
  Mgr().ClearSceneObjectPool("p");  // nothing the second time
  Frame();
  EXPECT_FALSE(Mgr().CheckIsExistPool("p"));
  EXPECT_FALSE(m_Template->isDestroyed());
  // The handle still works after the clearing and reports an empty pool.
  EXPECT_EQ(pool->count(), 0);
}

}  // namespace
