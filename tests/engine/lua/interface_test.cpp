// Lua tables standing in for host interfaces, calls from C++ into Lua, and callbacks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>

#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ErrorOf;
using testing::ExpectBalanced;

// The methods are declared with a colon, so they expect self as their first argument, and
// CallMethod supplies the table for it. The two calls add 2 and then 3 to self.count, which starts
// at 0, and Lua's concatenation turns the id 7 into "text7".
TEST(InterfaceTest, MethodsAreCalledWithTheTableFirst) {
  LuaEnv env;
  env.DoString(R"(
    listener = {count = 0}
    function listener:onItemShow(n) self.count = self.count + n end
    function listener:getLanguage(id) return 'text' .. id end
  )");
  LuaTable listener = env.Global<LuaTable>("listener");
  listener.CallMethod("onItemShow", 2);
  listener.CallMethod("onItemShow", 3);
  EXPECT_EQ(listener.Get<int>("count"), 5);
  EXPECT_EQ(listener.CallMethod<std::string>("getLanguage", 7), "text7");
  // The test is on the type of the field, not its presence: count exists but holds a number.
  EXPECT_TRUE(listener.HasFunction("onItemShow"));
  EXPECT_FALSE(listener.HasFunction("count"));
  ExpectBalanced(env);
}

TEST(InterfaceTest, MissingFunctionsAreScriptErrors) {
  LuaEnv env;
  env.DoString("t = {notAFunction = 3}");
  LuaTable t = env.Global<LuaTable>("t");
  // An absent field and a field holding a number give the same message, so a caller cannot tell
  // the two apart from the error.
  EXPECT_EQ(ErrorOf([&] { t.CallMethod("onUpdate"); }), "no such function onUpdate");
  EXPECT_EQ(ErrorOf([&] { t.CallMethod("notAFunction"); }), "no such function notAFunction");
  // Reading an absent global as a table does not throw. It yields a nil reference, and the error
  // comes from the first call made through it.
  LuaTable missing = env.Global<LuaTable>("nothingHere");
  EXPECT_TRUE(missing.isNil());
  EXPECT_EQ(ErrorOf([&] { missing.CallMethod("init"); }),
            "attempt to call method 'init' of a nil table");
  // A value that is present with the wrong type is rejected on the read itself, unlike nil above.
  EXPECT_EQ(ErrorOf([&] { env.Global<LuaTable>("t").Get<LuaTable>("notAFunction"); }),
            "bad table field (table expected, got number)");
  ExpectBalanced(env);
}

// A held name behaves as its text does: the function is looked up on every call (so a
// replaced one is heard), through __index too, and missing ones, nil tables and names of
// another environment give the same results as calls by text.
TEST(InterfaceTest, HeldNamesCallWhatTheNameFindsNow) {
  LuaEnv env;
  env.DoString(R"(
    t = {n = 0}
    function t:onUpdate() self.n = self.n + 1 end
    derived = setmetatable({}, {__index = t})
  )");
  LuaTable t = env.Global<LuaTable>("t");
  const LuaName onUpdate = t.Name("onUpdate");
  t.CallMethod(onUpdate);
  env.DoString("function t:onUpdate() self.n = self.n + 10 end");
  t.CallMethod(onUpdate);
  EXPECT_EQ(t.Get<int>("n"), 11);
  // The call finds onUpdate and the old n through __index, but the assignment to self.n writes to
  // derived itself. It reads 11 from t, stores 21 in derived and leaves t.n at 11.
  env.Global<LuaTable>("derived").CallMethod(onUpdate);
  EXPECT_EQ(env.Global<LuaTable>("derived").Get<int>("n"), 21);

  LuaEnv other;
  other.DoString("u = {}; function u:onUpdate() self.hit = true end");
  LuaTable u = other.Global<LuaTable>("u");
  // The held name was made from a table of env, yet it works on a table of another environment,
  // where it finds that table's own onUpdate.
  u.CallMethod(onUpdate);
  EXPECT_TRUE(u.Get<bool>("hit"));

  env.DoString("t.onUpdate = nil");
  EXPECT_EQ(ErrorOf([&] { t.CallMethod(onUpdate); }), "no such function onUpdate");
  // A name can be made from a table that belongs to no environment. It still carries its text,
  // which both errors below quote.
  const LuaName fromNil = LuaTable().Name("init");
  EXPECT_EQ(ErrorOf([&] { LuaTable().CallMethod(fromNil); }),
            "attempt to call method 'init' of a nil table");
  EXPECT_EQ(ErrorOf([&] { t.CallMethod(fromNil); }), "no such function init");
  ExpectBalanced(env);
}

TEST(InterfaceTest, ObjectsBuiltWithMetatablesWork) {
  LuaEnv env;
  env.DoString(R"(
    local Class = {}
    Class.__index = Class
    function Class:name() return 'from class ' .. self.id end
    main = setmetatable({id = 'x'}, Class)
    callable = setmetatable({}, {__call = function(_, a) return a * 2 end})
  )");
  // The function is found on Class through __index, while self stays the table the call was made
  // on, so self.id is 'x'.
  EXPECT_EQ(env.Global<LuaTable>("main").CallMethod<std::string>("name"), "from class x");
  // A table with a __call metamethod is accepted as a function. Lua passes the table itself first,
  // which the script ignores as _, so 21 arrives as a.
  EXPECT_EQ(env.Global<LuaFunction>("callable").Call<int>(21), 42);
}

TEST(InterfaceTest, FunctionCallsAndResults) {
  LuaEnv env;
  env.DoString("function div(a, b) return a // b, a % b end");
  // A tuple return type collects several Lua results in order: 17 // 5 is 3 and 17 % 5 is 2.
  auto [q, r] = env.Global<LuaFunction>("div").Call<std::tuple<int, int>>(17, 5);
  EXPECT_EQ(q, 3);
  EXPECT_EQ(r, 2);
  // The first result is the number 1. It is refused as a string, although Lua's own string
  // functions would accept a number there.
  EXPECT_EQ(ErrorOf([&] { env.Global<LuaFunction>("div").Call<std::string>(1, 1); }),
            "bad function result (string expected, got number)");
  EXPECT_EQ(ErrorOf([&] { LuaFunction().Call(); }), "Lua reference is not bound to an environment");
  EXPECT_EQ(ErrorOf([&] { env.Global<LuaFunction>("div").Call(1, "x"); }),
            "chunk:1: attempt to idiv a 'number' with a 'string'");
  ExpectBalanced(env);
}

struct Host {};
double Apply(std::function<double(double, double)> f, double a, double b) {
  return f(a, b);
}
// The lambda copies greeting because it outlives this call; a captured reference would dangle once
// the parameter is destroyed.
std::function<std::string(const std::string&)> MakeGreeter(std::string greeting) {
  return [greeting](const std::string& who) { return greeting + ", " + who; };
}

TEST(InterfaceTest, CallbacksBothWays) {
  LuaEnv env;
  Class<Host>(env, "Host").Static<&Apply>("Apply").Static<&MakeGreeter>("MakeGreeter");
  EXPECT_EQ(env.DoString<double>("return Host.Apply(function(a, b) return a * b end, 3, 4)"), 12);
  // The returned std::function reaches the script as a callable value, so it can be called at once
  // in the same expression.
  EXPECT_EQ(env.DoString<std::string>("return Host.MakeGreeter('hi')('ann')"), "hi, ann");
  // The returned function has no member name of its own, so argument errors call it 'callback'.
  EXPECT_EQ(testing::LuaErrorOf(env, "Host.MakeGreeter('hi')(5)"),
            "chunk:1: bad argument #1 to 'callback' (string expected, got number)");
  // A Lua function kept by C++ as std::function reports Lua errors as ScriptError.
  env.DoString("function fails() error('no', 0) end");
  auto f = env.Global<LuaRef>("fails").As<std::function<void()>>();
  EXPECT_THROW(f(), ScriptError);
  // The registry describes a std::function parameter as a Lua function type derived from its C++
  // signature, with numbered parameter names.
  const MemberInfo* apply = env.bindings().Find("Host")->FindMembers("Apply")[0];
  EXPECT_EQ(apply->params[0].type, "fun(p1: number, p2: number): number");
  ExpectBalanced(env);
}

}  // namespace
}  // namespace engine
