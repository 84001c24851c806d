// Lifecycle calls driven by the scene graph: create, enable/disable through activation and the
// enabled flag, and the deferred destroy.
#include <gtest/gtest.h>

#include "base_fixture.h"

namespace engine::testing {
namespace {

// Checks the order and number of lifecycle calls. Recorder components append to one static list,
// and each test takes and empties that list after a step, so an expectation covers just the calls
// made since the last take. Creation and enabling happen inside the call that causes them, unless
// a CreationBatch holds them back. Destruction waits for EndOfFrame, which stands in for the
// destroy phase of a frame.
class LifecycleTest : public BaseTest {
 protected:
  void SetUp() override {
    BaseTest::SetUp();
    // The list is static and outlives a single test, so entries left by an earlier test in the
    // same process would otherwise appear in the first expectation.
    Recorder::Calls().clear();
  }
  // Returns the calls so far and leaves the list empty, so consecutive expectations do not
  // overlap.
  static std::vector<std::string> TakeCalls() { return std::exchange(Recorder::Calls(), {}); }
};

using Calls = std::vector<std::string>;

TEST_F(LifecycleTest, AddComponentCreatesAndEnablesAtOnce) {
  SceneObject& o = SceneObject::Create("a");
  o.AddComponent<Recorder>();
  EXPECT_EQ(TakeCalls(), (Calls{"a:OnCreate", "a:OnEnable"}));

  SceneObject& off = SceneObject::Create("b");
  off.SetActive(false);
  off.AddComponent<Recorder>();
  // An inactive object still gets OnCreate at once; OnEnable waits until the object becomes
  // active, and OnCreate is not repeated then.
  EXPECT_EQ(TakeCalls(), (Calls{"b:OnCreate"}));
  off.SetActive(true);
  EXPECT_EQ(TakeCalls(), (Calls{"b:OnEnable"}));
}

TEST_F(LifecycleTest, ActivationFollowsTheHierarchy) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& mid = SceneObject::Create("mid", &root.transform());
  SceneObject& leaf = SceneObject::Create("leaf", &mid.transform());
  root.AddComponent<Recorder>();
  leaf.AddComponent<Recorder>();
  // Drops the calls from setting up, so the expectations below start with the first change of
  // activation.
  TakeCalls();

  mid.SetActive(false);
  EXPECT_FALSE(leaf.activeInHierarchy());
  // Turning off a parent changes the effective state of the leaf but not its own flag, which is
  // why it can come back without being switched on itself.
  EXPECT_TRUE(leaf.activeSelf());
  EXPECT_EQ(TakeCalls(), (Calls{"leaf:OnDisable"}));

  root.SetActive(false);  // leaf is already off: nothing for it
  EXPECT_EQ(TakeCalls(), (Calls{"root:OnDisable"}));
  mid.SetActive(true);  // still under an inactive root
  EXPECT_EQ(TakeCalls(), Calls{});
  root.SetActive(true);
  // Both switches above the leaf are on again, so it is enabled now, after its ancestor.
  EXPECT_EQ(TakeCalls(), (Calls{"root:OnEnable", "leaf:OnEnable"}));

  // Moving under an inactive parent disables too.
  SceneObject& off = SceneObject::Create("off");
  off.SetActive(false);
  leaf.transform().SetParent(&off.transform());
  EXPECT_EQ(TakeCalls(), (Calls{"leaf:OnDisable"}));
}

TEST_F(LifecycleTest, EnabledFlagAndNestedChangesSettle) {
  SceneObject& o = SceneObject::Create("a");
  Recorder& r = o.AddComponent<Recorder>();
  TakeCalls();
  r.setEnabled(false);
  // Setting the same value again must not produce a second OnDisable.
  r.setEnabled(false);
  EXPECT_FALSE(r.isActiveAndEnabled());
  r.setEnabled(true);
  EXPECT_EQ(TakeCalls(), (Calls{"a:OnDisable", "a:OnEnable"}));

  // A component that turns itself off while being enabled ends up off, with balanced calls.
  struct SelfOff : Recorder {
    void OnEnable() override {
      Recorder::OnEnable();
      setEnabled(false);
    }
  };
  SceneObject& b = SceneObject::Create("b");
  SelfOff& s = b.AddComponent<SelfOff>();
  EXPECT_FALSE(s.isActiveAndEnabled());
  EXPECT_EQ(TakeCalls(), (Calls{"b:OnCreate", "b:OnEnable", "b:OnDisable"}));
}

TEST_F(LifecycleTest, DestroyRunsDisableThenDestroyOnceForTheWholeSubtree) {
  SceneObject& root = SceneObject::Create("root");
  SceneObject& child = SceneObject::Create("child", &root.transform());
  root.AddComponent<Recorder>();
  child.AddComponent<Recorder>();
  // Leaves the child's component created but disabled, so destroying it should give OnDestroy
  // without another OnDisable.
  child.SetActive(false);
  TakeCalls();

  Destroy(root);
  Destroy(root);                    // twice: still once
  Destroy(child);                   // already part of it
  EXPECT_EQ(TakeCalls(), Calls{});  // nothing until the end of the frame
  EndOfFrame();
  // The parent's calls come before the child's. The three Destroy calls still give one OnDestroy
  // for each component.
  EXPECT_EQ(TakeCalls(), (Calls{"root:OnDisable", "root:OnDestroy", "child:OnDestroy"}));
  EndOfFrame();
  EXPECT_EQ(TakeCalls(), Calls{});
}

TEST_F(LifecycleTest, DestroyAskedForInsideOnDestroyHappensInTheSameFlush) {
  SceneObject& other = SceneObject::Create("other");
  other.AddComponent<Recorder>();
  // Requests another destroy while the queue is being flushed. The base call comes first, so the
  // list shows this object's OnDestroy ahead of anything done to the next one.
  struct Chain : Recorder {
    Ref<SceneObject> next;
    void OnDestroy() override {
      Recorder::OnDestroy();
      Destroy(next.get());
    }
  };
  SceneObject& first = SceneObject::Create("first");
  // The reference is set after AddComponent has returned, which is early enough because it is read
  // in OnDestroy.
  first.AddComponent<Chain>().next = Ref<SceneObject>(other);
  Ref<SceneObject> otherRef(other);
  TakeCalls();
  Destroy(first);
  EndOfFrame();
  // A single EndOfFrame gives all four calls, so the flush goes on until requests added along the
  // way are done too.
  EXPECT_EQ(TakeCalls(),
            (Calls{"first:OnDisable", "first:OnDestroy", "other:OnDisable", "other:OnDestroy"}));
  EXPECT_EQ(otherRef.get(), nullptr);
}

TEST_F(LifecycleTest, ExceptionInACallbackIsLoggedAndTheRestGoesOn) {
  struct Throws : Component {
    void OnCreate() override { throw std::runtime_error("boom"); }
  };
  SceneObject& o = SceneObject::Create("thrower");
  Throws& t = o.AddComponent<Throws>();
  // The exception does not leave AddComponent, and the component still ends up enabled.
  EXPECT_TRUE(t.isActiveAndEnabled());
  // The log entry names the callback, the object and the exception's text, so the failing
  // component can be traced.
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "OnCreate"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "'thrower'"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Exception, "boom"));
}

TEST_F(LifecycleTest, CreationBatchHoldsCallsUntilTheHierarchyIsComplete) {
  // Looks at the hierarchy from inside OnCreate. Without a batch the call would run in
  // AddComponent, before the child exists, and the count would be 0.
  struct SeesChild : Recorder {
    bool sawChild = false;
    void OnCreate() override {
      Recorder::OnCreate();
      sawChild = transform().childCount() == 1;
    }
  };
  SeesChild* seen = nullptr;
  {
    // The held calls are released when this object goes out of scope, so the inner block decides
    // when they run.
    CreationBatch batch;
    SceneObject& root = SceneObject::Create("root");
    seen = &root.AddComponent<SeesChild>();
    SceneObject::Create("child", &root.transform()).AddComponent<Recorder>();
    EXPECT_EQ(TakeCalls(), Calls{});
  }
  EXPECT_TRUE(seen->sawChild);
  // After the batch, OnCreate runs for both objects before either gets OnEnable, so an OnEnable
  // here can rely on both having been created.
  EXPECT_EQ(TakeCalls(),
            (Calls{"root:OnCreate", "child:OnCreate", "root:OnEnable", "child:OnEnable"}));
}

}  // namespace
}  // namespace engine::testing
