// The scene graph from Lua: hierarchy and placement, identity, destroyed objects, components
// as their own classes, clones and scenes.
#include <gtest/gtest.h>

#include <string>

#include "engine/base/lua_ref.h"
#include "tests/engine/bindings/bindings_fixture.h"

namespace engine::testing {
namespace {

// Drives the scene graph through Lua chunks and compares the outcome both inside the script and
// from C++. Two small components, one derived from the other, are registered and bound in SetUp,
// so scripts can add them by type name and call their methods. Many tests put their conditions in
// one chunk and pass it to Checks, which gives back the message of the first condition that fails.
// Values that later C++ lines ask about are left in Lua globals, since a local ends with its
// chunk. Destroying is deferred, so the tests flush the queue or step a frame before they look at
// the result.
class Spinner : public Component {
 public:
  // Reports turns under its name. The Instantiate test expects a clone to carry this value over,
  // so a field added here without a line in Reflect would not be covered by that expectation.
  void Reflect(Reflector& r) override { r.Field("turns", turns); }
  void Spin() { ++turns; }
  int turns = 0;
};

// Shares the inherited turns counter and Spinner's Reflect. Boost adds ten where Spin adds one, so
// a total shows which methods ran: one Boost and one Spin give 11.
class Turbo : public Spinner {
 public:
  void Boost() { turns += 10; }
};

// Lua helpers shared by the scripts below: check(cond, what) fails the chunk with `what`, and
// near(a, b) compares vectors.
constexpr const char* kHelpers = R"lua(
  V = engine.Vector3.new
  function check(cond, what) if not cond then error(what, 2) end end
  function near(a, b) return (a - b).magnitude < 1e-4 end
)lua";

// Adds the two component types and the script helpers to the common environment.
class LuaBaseTest : public BindingTest {
 protected:
  // The base SetUp must run first: it clears the component registry, which would drop types
  // registered earlier, and it creates the environment that env() returns.
  void SetUp() override {
    BindingTest::SetUp();
    MORNA_REGISTER_COMPONENT(Spinner);
    // Naming Spinner as the base is what lets a lookup for "Spinner" by type name find a Turbo as
    // well.
    MORNA_REGISTER_COMPONENT_BASE(Turbo, Spinner);
    // Registration makes a type known by name to AddComponent; this separate binding gives scripts
    // its methods and fields.
    ObjectClass<Spinner, Component>(env(), "Spinner")
        .Method<&Spinner::Spin>("Spin")
        .Field<&Spinner::turns>("turns");
    // Only Boost is bound here. Spin and turns reach a Turbo through its Lua base class, Spinner.
    ObjectClass<Turbo, Spinner>(env(), "Turbo").Method<&Turbo::Boost>("Boost");
    // The helpers are globals, so they stay visible to every chunk a test runs afterwards.
    Run(kHelpers);
  }
  // Runs a script of checks; "<no error>" when all of them held.
  std::string Checks(const std::string& code) { return ErrorOf(code); }
};

// The root stands at (10, 0, 0), turned 90 degrees about Y, which takes local +X to world -Z and
// local +Z to world +X. That is why a, at local (1, 0, 0), is expected at (10, 0, -1), and why
// forward is (1, 0, 0).
TEST_F(LuaBaseTest, HierarchyAndPlacement) {
  // The steps build on each other, so their order matters. Moving leaf under b keeps its world
  // position (10, 0, -1), which makes its local position (1, 0, 0); SetParent(a, false) then has a
  // nonzero local value to keep. Translating b by (0, 0, 1) in its own frame moves it along world
  // +X to (11, 0, 0), and the same vector in world space takes it on to (11, 0, 1).
  EXPECT_EQ(Checks(R"lua(
    local root = engine.SceneObject.new("root")
    local a = engine.SceneObject.new("a", root.transform)
    local b = engine.SceneObject.new("b", root.transform)
    local leaf = engine.SceneObject.new("leaf", a.transform)
    local rt = root.transform
    rt.position = V(10, 0, 0)
    rt.eulerAngles = V(0, 90, 0)
    a.transform.localPosition = V(1, 0, 0)

    check(rt.childCount == 2 and rt:GetChild(0) == a.transform and rt:GetChild(1) == b.transform,
          "children in order")
    check(rt:GetChild(2) == nil, "child out of range is nil")
    check(rt:Find("a/leaf") == leaf.transform, "path below a transform")
    check(engine.SceneObject.Find("root/a/leaf") == leaf, "path from a root")
    check(near(a.transform.position, V(10, 0, -1)), "world position under a turned parent")
    check(near(a.transform.localPosition, V(1, 0, 0)), "local position kept")
    check(near(rt:TransformPoint(V(1, 0, 0)), V(10, 0, -1)), "TransformPoint")
    check(near(rt:InverseTransformPoint(V(10, 0, -1)), V(1, 0, 0)), "InverseTransformPoint")
    check(near(rt:TransformDirection(V(0, 0, 1)), V(1, 0, 0)), "TransformDirection")
    check(near(rt.forward, V(1, 0, 0)), "forward")

    b.transform:SetAsFirstSibling()
    check(rt:GetChild(0) == b.transform and a.transform:GetSiblingIndex() == 1, "sibling order")

    local before = leaf.transform.position
    leaf.transform.parent = b.transform
    check(leaf.transform.parent == b.transform, "parent assigned")
    check(near(leaf.transform.position, before), "assigning parent keeps the world position")
    leaf.transform:SetParent(a.transform, false)
    check(near(leaf.transform.localPosition, V(1, 0, 0)), "SetParent(p, false) keeps local values")
    leaf.transform:SetParent(nil)
    check(leaf.transform.parent == nil and leaf.transform.root == leaf.transform, "back to a root")

    b.transform:Translate(V(0, 0, 1))
    check(near(b.transform.position, V(11, 0, 0)), "Translate in its own frame")
    b.transform:Translate(V(0, 0, 1), engine.Space.World)
    check(near(b.transform.position, V(11, 0, 1)), "Translate in world space")

    local t = leaf.transform
    t.position = V(0, 0, 0)
    t.rotation = engine.Quaternion.identity
    t:RotateAxis(V(0, 1, 0), 90)
    check(math.abs(t.eulerAngles.y - 90) < 1e-3, "RotateAxis")
    t:Rotate(V(0, 90, 0))
    check(math.abs(t.eulerAngles.y - 180) < 1e-3, "Rotate by Euler angles")
    t:LookAt(V(0, 0, 5))
    check(near(t.forward, V(0, 0, 1)), "LookAt a point")
    t:LookAt(root.transform)
    check(near(t.forward, V(1, 0, 0)), "LookAt a transform")

    rt.localScale = V(2, 2, 2)
    check(near(a.transform.lossyScale, V(2, 2, 2)), "scale reaches the children")
  )lua"),
            "<no error>");
}

// Compares with rawequal, which ignores any __eq metamethod, so two wrappers that merely compare
// equal would fail. Table keys need this too, because Lua looks them up by raw equality.
TEST_F(LuaBaseTest, OneLuaValuePerObject) {
  SceneObject& made = SceneObject::Create("made");
  // The object and its transform enter Lua by two routes, a Ref and a plain pointer, before the
  // script fetches either one itself. Both routes must lead to the value that Find and
  // go.transform return.
  env().SetGlobal("byRef", Ref<SceneObject>(made));
  env().SetGlobal("byPointer", &made.transform());
  EXPECT_EQ(Checks(R"lua(
    local go = engine.SceneObject.Find("made")
    check(rawequal(go, byRef), "a Ref from C++ is the same value")
    check(rawequal(go.transform, go.transform), "go.transform == go.transform")
    check(rawequal(go.transform, byPointer), "a pointer from C++ is the same value")
    check(rawequal(go:GetComponent("Transform"), go.transform), "by type name")
    check(rawequal(go.transform.sceneObject, go), "back to the object")
    local seen = {[go] = true}
    check(seen[engine.SceneObject.Find("made")], "usable as a table key")
  )lua"),
            "<no error>");
}

// Follows objects through the two stages of destruction: marked, when IsNull is already true but
// members still work, and gone, when using them raises a script error.
TEST_F(LuaBaseTest, DestroyedObjects) {
  // The names are globals on purpose, as each later Eval and ErrorOf is a chunk of its own.
  Run(R"lua(
    go = engine.SceneObject.new("doomed")
    t = go.transform
    spinner = go:AddComponent("Spinner")
    keep = engine.SceneObject.new("keep")
    engine.Destroy(go)
  )lua");
  // Asked for: IsNull answers at once, but the object is usable until the frame ends.
  EXPECT_TRUE(Eval<bool>("engine.IsNull(go) and engine.IsNull(t) and engine.IsNull(spinner)"));
  EXPECT_EQ(Eval<std::string>("go.name"), "doomed");
  // Carries out the pending destruction without stepping a frame, so the cases below meet objects
  // that are really gone.
  World::FlushDestroyQueue();

  // One script and the exact message it must raise; "<no error>" marks a call that has to be
  // accepted.
  struct Case {
    const char* code;
    const char* message;
  };
  // The wording depends on where the destroyed object stands. As the receiver of a read, write or
  // method call it gives the bare message; as an argument it also names the position and the
  // function. Destroy accepts a destroyed object and nil alike, so scripts need no check before
  // calling it.
  const Case cases[] = {
      {"return go.name", "chunk:1: object destroyed"},
      {"go:SetActive(true)", "chunk:1: object destroyed"},
      {"return t.position", "chunk:1: object destroyed"},
      {"spinner:Spin()", "chunk:1: object destroyed"},
      {"t.parent = keep.transform", "chunk:1: object destroyed"},
      {"keep.transform:SetParent(t)", "chunk:1: bad argument #1 to 'SetParent' (object destroyed)"},
      {"engine.Instantiate(go)", "chunk:1: bad argument #1 to 'Instantiate' (object destroyed)"},
      {"engine.Destroy(go)", "<no error>"},
      {"engine.Destroy(nil)", "<no error>"},
  };
  for (const Case& c : cases) {
    // Adds the script text to a failure report, which would otherwise not tell which case failed.
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrorOf(c.code), c.message);
  }
  EXPECT_TRUE(Eval<bool>("engine.IsNull(go) and engine.IsNull(t) and engine.IsNull(nil)"));
  // With "or" inside EXPECT_FALSE, either value being null fails the test, so the surviving object
  // and its transform are both covered.
  EXPECT_FALSE(Eval<bool>("engine.IsNull(keep) or engine.IsNull(keep.transform)"));
  // tostring must not raise on a destroyed object; it still knows the class but no longer gives a
  // name.
  EXPECT_EQ(Eval<std::string>("tostring(go)"), "SceneObject (destroyed)");

  // A component destroyed on its own leaves its object alone.
  Run("s2 = keep:AddComponent('Spinner'); engine.Destroy(s2)");
  // Destroy has only queued the component, so a second flush is needed before the lookup below can
  // be expected to return nil.
  World::FlushDestroyQueue();
  EXPECT_TRUE(Eval<bool>("engine.IsNull(s2) and not engine.IsNull(keep)"));
  EXPECT_TRUE(Eval<bool>("keep:GetComponent('Spinner') == nil"));
}

// The plain Spinner is added before the Turbo, and the order matters: GetComponent("Spinner")
// returns the first match, and a Turbo would match too. The three components counted are the
// Transform, the Spinner and the Turbo.
TEST_F(LuaBaseTest, ComponentsReachScriptsAsTheirOwnClass) {
  EXPECT_EQ(Checks(R"lua(
    local go = engine.SceneObject.new("hero")
    local s = go:AddComponent("Spinner")
    local t = go:AddComponent("Turbo")
    s:Spin()
    t:Boost(); t:Spin()
    check(s.turns == 1 and t.turns == 11, "own and inherited methods")
    check(tostring(t):find("^Turbo") ~= nil, "a Turbo is a Turbo")
    check(go:GetComponent("Spinner") == s, "first Spinner (a Turbo is one too)")
    check(#go:GetComponents("Spinner") == 2 and #go:GetComponents() == 3, "GetComponents")
    check(go:GetComponents()[1] == go.transform, "the Transform first")
    check(t:GetComponent("Transform") == go.transform, "lookups from a component")
    check(s.sceneObject == go and s.name == "hero", "a component's object and name")
    check(go:AddComponent("Nope") == nil and go:GetComponent("Nope") == nil, "unknown type")
    check(#go:GetComponents("Nope") == 0, "unknown type: none")
  )lua"),
            "<no error>");
  // An unknown type name does not raise: the script gets nil or an empty list and runs on, and the
  // log line is the trace that remains.
  EXPECT_TRUE(m_Log->Contains(LogLevel::Error, "no component type named 'Nope'"));

  // Pushed from C++ as a plain Component, it still arrives as a Turbo.
  Turbo& turbo = SceneObject::Create("other").AddComponent<Turbo>();
  env().SetGlobal("asComponent", Ref<Component>(turbo));
  // Boost is bound on Turbo alone, so this call works only if the value got its class from the
  // object's real type and not from the Ref's static type.
  Run("asComponent:Boost()");
  EXPECT_EQ(turbo.turns, 10);
}

// Switching mid off also makes low inactive in the hierarchy, though low's own flag stays set.
// Searching downwards skips both unless the second argument is true, and then mid's Turbo comes
// before the Spinner further down. Searching upwards finds the Turbo on the inactive mid without
// such an argument.
TEST_F(LuaBaseTest, LookupsInChildrenAndParents) {
  EXPECT_EQ(Checks(R"lua(
    local root = engine.SceneObject.new("root")
    local mid = engine.SceneObject.new("mid", root.transform)
    local low = engine.SceneObject.new("low", mid.transform)
    local deep = low:AddComponent("Spinner")
    local hidden = mid:AddComponent("Turbo")
    mid:SetActive(false)
    check(root:GetComponentInChildren("Spinner") == nil, "inactive objects are skipped")
    check(root:GetComponentInChildren("Spinner", true) == hidden, "depth first, inactive asked for")
    check(#root:GetComponentsInChildren("Spinner", true) == 2, "all of them")
    check(deep:GetComponentInParent("Turbo") == hidden, "up the chain")
    check(low:GetComponentInParent("Spinner") == deep, "this object first")
    check(not mid.activeSelf and not low.activeInHierarchy and low.activeSelf, "activation")
  )lua"),
            "<no error>");
}

// Refusals come in two kinds. An out-of-range layer leaves the old value in place and lets the
// script run on, as the check after layer = 40 shows; writing a read-only property or passing a
// wrong type raises an error.
TEST_F(LuaBaseTest, ObjectPropertiesAndRefusals) {
  EXPECT_EQ(Checks(R"lua(
    local go = engine.SceneObject.new("thing")
    go.name = "renamed"
    check(go.name == "renamed" and go.transform.name == "renamed", "name")
    go.layer = 5
    go.layer = 40
    check(go.layer == 5, "a bad layer is refused")
    local s = go:AddComponent("Spinner")
    s.enabled = false
    check(not s.enabled and not s.isActiveAndEnabled, "enabled")
    check(type(go.instanceId) == "number" and go.instanceId ~= s.instanceId, "instance ids")
  )lua"),
            "<no error>");
  EXPECT_EQ(ErrorOf("engine.SceneObject.new('x').activeSelf = false"),
            "chunk:1: property 'activeSelf' of SceneObject is read-only");
  // Plain Lua would often turn a number into a string by itself; the binding is expected to refuse
  // it.
  EXPECT_EQ(ErrorOf("engine.SceneObject.new('x'):AddComponent(3)"),
            "chunk:1: bad argument #1 to 'AddComponent' (string expected, got number)");
}

// Covers three call forms, told apart by their arguments: an object with a parent, an object with
// a position and rotation, and a component. The last clones the whole object but returns the
// matching component, so its result can be used just like the one passed in.
TEST_F(LuaBaseTest, Instantiate) {
  EXPECT_EQ(Checks(R"lua(
    local original = engine.SceneObject.new("hero")
    local s = original:AddComponent("Spinner")
    s.turns = 3
    local holder = engine.SceneObject.new("holder")

    local clone = engine.Instantiate(original, holder.transform)
    check(clone.name == "hero(Clone)" and clone.transform.parent == holder.transform, "with parent")
    check(clone:GetComponent("Spinner").turns == 3, "fields copied")

    local placed = engine.Instantiate(original, V(1, 2, 3), engine.Quaternion.identity)
    check(near(placed.transform.position, V(1, 2, 3)), "placed")

    local sc = engine.Object.Instantiate(s)
    check(sc ~= s and sc.turns == 3 and sc.sceneObject.name == "hero(Clone)",
          "a component's clone is that component on the cloned object")
    check(tostring(sc):find("^Spinner") ~= nil, "of the same class")
  )lua"),
            "<no error>");
}

// Loads a scene in place of the current one, then another on top of it, and checks which objects
// survive.
TEST_F(LuaBaseTest, ScenesAndObjectsKeptAcrossThem) {
  // Maps a scene name to the function that fills it. The lambda captures nothing, so it can
  // outlive this test body.
  SceneManager::SetSceneSource([](const std::string& name) -> SceneManager::SceneBuilder {
    if (name != "level2") {
      // An empty builder means the name is unknown; LoadScene('missing') below is expected to
      // return false for it, without a script error.
      return {};
    }
    return [](Scene&) { SceneObject::Create("enemy"); };
  });
  // KeepAcrossScenes is handed a component, yet its whole object must survive. The second object
  // is not marked and shows that the load does remove things.
  Run(R"lua(
    keeper = engine.SceneObject.new("keeper")
    engine.KeepAcrossScenes(keeper:AddComponent("Spinner"))
    left = engine.SceneObject.new("left behind")
    loaded = engine.SceneManager.LoadScene("level2")
  )lua");
  // The frame has to pass before the effects of the load are checked.
  Runtime::Step(0.02);
  EXPECT_TRUE(Eval<bool>("loaded"));
  EXPECT_EQ(Eval<std::string>("engine.SceneManager.activeSceneName"), "level2");
  EXPECT_TRUE(Eval<bool>("engine.IsNull(left) and not engine.IsNull(keeper)"));
  EXPECT_TRUE(Eval<bool>("keeper.keptAcrossScenes and engine.SceneObject.Find('enemy') ~= nil"));
  EXPECT_EQ(Eval<std::string>("engine.SceneObject.Find('enemy').sceneName"), "level2");

  EXPECT_FALSE(Eval<bool>("engine.SceneManager.LoadScene('missing')"));
  EXPECT_TRUE(Eval<bool>("engine.SceneManager.LoadScene('level2', engine.LoadSceneMode.Additive)"));
  // Counted straight after the additive request, with no frame stepped in between: the scene
  // loaded earlier plus the new one make 2.
  EXPECT_EQ(Eval<int>("engine.SceneManager.sceneCount"), 2);
  // Scene indices start at 0, unlike positions in Lua lists.
  EXPECT_EQ(Eval<std::string>("engine.SceneManager.GetSceneNameAt(0)"), "level2");
}

}  // namespace
}  // namespace engine::testing
