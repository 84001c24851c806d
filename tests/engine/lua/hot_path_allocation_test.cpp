// The binding hot paths allocate nothing on the C++ heap: a member call, an object argument,
// a property read and write, a static call, calls from C++ into Lua with two arguments
// (functions and methods), and calls through a handle (resolved on every use). Each path runs once
// to warm up (first uses may fill caches), then many times between two readings of the allocation
// counter.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "engine/lua/binding.h"
#include "tests/support/allocation_counter.h"

namespace engine {
namespace {

using morna_test::AllocationCount;

constexpr int kOps = 200;

struct Widget {
  double x = 0;
  int links = 0;
  void SetX(double v) { x = v; }
  double getX() const { return x; }
  void setX(double v) { x = v; }
  void Link(Widget& other) { links += other.links + 1; }
  static double Twice(double v) { return v * 2; }
};

// One object held by handle, in a one-slot table.
struct Node {
  int value = 3;
  int Value() const { return value; }
};
Node g_Node;
Handle g_NodeHandle{1, 1};
Node* ResolveNode(Handle h) {
  return h == g_NodeHandle ? &g_Node : nullptr;
}
Handle HandleOfNode(const Node&) {
  return g_NodeHandle;
}

class HotPathAllocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Class<Widget>(env, "engine", "Widget")
        .Method<&Widget::SetX>("SetX")
        .Method<&Widget::Link>("Link")
        .Property<&Widget::getX, &Widget::setX>("x")
        .Static<&Widget::Twice>("Twice");
    Class<Node>(env, "engine", "Node")
        .Handles(&ResolveNode, &HandleOfNode)
        .Method<&Node::Value>("Value");
    env.SetGlobal("bound", &widget);
    env.SetGlobal("other", &other);
    env.SetGlobal("node", &g_Node);
    env.DoString(R"(
      function memberCall(n) for i = 1, n do bound:SetX(i) end end
      function objectArg(n) for i = 1, n do bound:Link(other) end end
      function propRead(n) local s = 0 for i = 1, n do s = s + bound.x end return s end
      function propWrite(n) for i = 1, n do bound.x = i end end
      function staticCall(n) local s = 0 for i = 1, n do s = s + engine.Widget.Twice(i) end end
      function handleCall(n) local s = 0 for i = 1, n do s = s + node:Value() end end
      function handleCheck(n) for i = 1, n do assert(not engine.IsNull(node)) end end
      function add(a, b) return a + b end
      adder = {}
      function adder:add(a, b) return a + b end
      derived = setmetatable({}, {__index = adder})
    )");
  }

  // Allocations made by `run` after a warm-up run.
  template <class F>
  std::size_t AllocationsOf(F&& run) {
    run();
    const std::size_t before = AllocationCount();
    run();
    return AllocationCount() - before;
  }

  LuaEnv env;
  Widget widget, other;
};

TEST_F(HotPathAllocationTest, ScriptCallsIntoBindingsAllocateNothing) {
  for (const char* path : {"memberCall", "objectArg", "propRead", "propWrite", "staticCall",
                           "handleCall", "handleCheck"}) {
    // Driven through the raw API so that only the loop itself runs between the readings.
    lua_State* L = env.state();
    lua_getglobal(L, path);
    const int fn = lua_gettop(L);
    auto run = [&] {
      lua_pushvalue(L, fn);
      lua_pushinteger(L, kOps);
      ASSERT_EQ(lua_pcall(L, 1, 0, 0), LUA_OK) << lua_tostring(L, -1);
    };
    EXPECT_EQ(AllocationsOf(run), 0u) << path;
    lua_settop(L, 0);
  }
}

TEST_F(HotPathAllocationTest, CallsFromCppIntoLuaAllocateNothing) {
  LuaFunction add = env.Global<LuaFunction>("add");
  LuaTable adder = env.Global<LuaTable>("adder");
  LuaTable derived = env.Global<LuaTable>("derived");
  const std::string name = "add";
  const LuaName held = adder.Name("add");
  double sum = 0;
  // A function, a method by C string, by view and by held name, and a method found through
  // __index (by C string and by held name).
  const std::function<double(double)> calls[] = {
      [&](double b) { return add.Call<double>(1.0, b); },
      [&](double b) { return adder.CallMethod<double>("add", 1.0, b); },
      [&](double b) { return adder.CallMethod<double>(std::string_view(name), 1.0, b); },
      [&](double b) { return derived.CallMethod<double>("add", 1.0, b); },
      [&](double b) { return adder.CallMethod<double>(held, 1.0, b); },
      [&](double b) { return derived.CallMethod<double>(held, 1.0, b); },
  };
  for (const auto& call : calls) {
    auto run = [&] {
      for (int i = 0; i < kOps; ++i) {
        sum += call(static_cast<double>(i));
      }
    };
    EXPECT_EQ(AllocationsOf(run), 0u) << "call #" << (&call - calls);
  }
  EXPECT_GT(sum, 0);
}

}  // namespace
}  // namespace engine
