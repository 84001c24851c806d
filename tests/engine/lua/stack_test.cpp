// Stack discipline: bindings leave exactly their results, C++ -> Lua operations leave the
// stack as they found it (errors included), and the debug guard catches a binding that does
// not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <tuple>

#include "engine/lua/binding.h"
#include "engine/math/lua_math.h"
#include "engine/math/vector3.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ErrorOf;

struct Host {};

// A raw binding that pushes a value and then also returns one: two values for one result.
[[maybe_unused]] int Unbalanced(lua_State* L) {
  lua_pushnil(L);
  return 1;
}
int Yielding(LuaFunction f) {
  return f.Call<int>(3);
}

TEST(StackTest, EveryOperationLeavesTheStackAsItFoundIt) {
  LuaEnv env;
  RegisterMathBindings(env);
  lua_State* L = env.state();
  lua_pushinteger(L, 1234);  // something of the caller's, below everything we do
  env.DoString("t = {f = function(self, a) return a end, n = 1}");
  LuaTable t = env.Global<LuaTable>("t");
  EXPECT_EQ(t.CallMethod<int>("f", 5), 5);
  EXPECT_THROW(t.CallMethod("missing"), ScriptError);
  EXPECT_THROW(t.Get<std::string>("n"), ScriptError);
  EXPECT_THROW(env.DoString("error('x')"), ScriptError);
  EXPECT_THROW(env.DoString("syntax error here"), ScriptError);
  EXPECT_THROW(env.Global<LuaFunction>("t"), ScriptError);
  t.Set("k", engine::Vector3(1, 2, 3));
  (void)t.Pairs();
  (void)env.Namespace("a.b");
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tointeger(L, 1), 1234);
  lua_pop(L, 1);
}

TEST(StackTest, CallsThatFailLeaveTheStackAsTheyFoundIt) {
  LuaEnv env;
  LuaEnv other;
  other.DoString("foreign = {}");
  const LuaRef foreign = other.Global<LuaRef>("foreign");
  lua_State* L = env.state();
  lua_pushinteger(L, 1234);
  env.DoString(R"(
    function echo(...) return ... end
    function fail(s) error('failed with ' .. s) end
    t = {echo = function(self, ...) return ... end, fail = function(self, s) fail(s) end}
    meta = setmetatable({}, {__index = t})
  )");
  LuaFunction echo = env.Global<LuaFunction>("echo");
  LuaFunction fail = env.Global<LuaFunction>("fail");
  LuaTable t = env.Global<LuaTable>("t");
  LuaTable meta = env.Global<LuaTable>("meta");
  const std::string otherEnv = "Lua reference used with another environment";
  struct Case {
    const char* what;
    std::function<void()> call;
    std::string error;
  };
  const Case cases[] = {
      // An argument that cannot be pushed, before or after ones already on the stack.
      {"foreign first", [&] { echo.Call(foreign, 1); }, otherEnv},
      {"foreign last", [&] { echo.Call(1, std::string("s"), foreign); }, otherEnv},
      {"method, foreign", [&] { t.CallMethod("echo", 1, foreign); }, otherEnv},
      {"method through __index, foreign", [&] { meta.CallMethod("echo", foreign); }, otherEnv},
      // Lua errors in calls whose arguments are strings.
      {"string argument", [&] { fail.Call(std::string("text")); }, "chunk:3: failed with text"},
      {"method, literal", [&] { t.CallMethod("fail", "literal"); }, "chunk:3: failed with literal"},
      {"method through __index", [&] { meta.CallMethod("fail", std::string_view("view")); },
       "chunk:3: failed with view"},
      // Results that do not convert.
      {"bad result", [&] { echo.Call<int>("x"); },
       "bad function result (number expected, got string)"},
      {"bad method result", [&] { t.CallMethod<std::tuple<int, int>>("echo", 1, "x"); },
       "bad method result (number expected, got string)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorOf(c.call), c.error) << c.what;
    ASSERT_EQ(lua_gettop(L), 1) << c.what;
  }
  // The same calls with good arguments still work, and leave the stack as it was too.
  EXPECT_EQ(echo.Call<std::string>(std::string("back")), "back");
  EXPECT_EQ(meta.CallMethod<int>("echo", 7), 7);
  ASSERT_EQ(lua_gettop(L), 1);
  EXPECT_EQ(lua_tointeger(L, 1), 1234);
  lua_pop(L, 1);
}

TEST(StackTest, BoundFunctionsWorkInsideCoroutines) {
  LuaEnv env;
  Class<Host>(env, "Host").Static<&Yielding>("CallBack");
  // A bound function called from a coroutine calls back into Lua, and the coroutine yields
  // afterwards.
  EXPECT_EQ(env.DoString<std::string>(R"(
    local co = coroutine.wrap(function()
      local v = Host.CallBack(function(n) return n * 2 end)
      coroutine.yield(v)
      return 'done'
    end)
    return co() .. ' ' .. co()
  )"),
            "6 done");
  EXPECT_EQ(env.DoString<std::string>(R"(
    local co = coroutine.create(function() Host.CallBack(5) end)
    local ok, e = coroutine.resume(co)
    return e
  )"),
            "chunk:2: bad argument #1 to 'CallBack' (function expected, got number)");
  testing::ExpectBalanced(env);
}

#if MORNA_LUA_STACK_CHECKS
TEST(StackTestDeathTest, GuardCatchesAnUnbalancedBinding) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        LuaEnv env;
        Class<Host>(env, "Host").Static<&Unbalanced>("Unbalanced");
        env.DoString("Host.Unbalanced()");
      },
      "chunk:1: binding 'Unbalanced': Lua stack left unbalanced \\(expected depth 1, "
      "found 2\\)");
}
#endif

}  // namespace
}  // namespace engine
