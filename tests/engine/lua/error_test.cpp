// Errors crossing the boundary both ways: C++ exceptions inside bound functions become Lua
// errors; Lua errors in calls from C++ become ScriptError with the traceback. The throwing
// bindings here allocate before they throw, so the sanitizer build proves nothing leaks.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ExpectBalanced;
using testing::LuaErrorOf;

struct Errors {};

int BuildThenThrow(int n) {
  std::string text(200, 'x');  // longer than any small-string buffer
  std::vector<int> numbers(1000, n);
  auto owned = std::make_unique<std::vector<std::string>>(10, text);
  throw std::runtime_error("failed after building " + std::to_string(numbers.size()) + " " +
                           text.substr(0, 3));
}
// The first argument is a long string (heap-allocated copy); the second fails to convert.
std::size_t TakeTwo(std::string s, int) {
  return s.size();
}
void ThrowNonStandard() {
  throw 42;
}
int CallBack(LuaFunction f) {
  return f.Call<int>();
}

class ErrorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Class<Errors>(env, "Errors")
        .Static<&BuildThenThrow>("BuildThenThrow")
        .Static<&TakeTwo>("TakeTwo")
        .Static<&ThrowNonStandard>("ThrowNonStandard")
        .Static<&CallBack>("CallBack");
  }
  LuaEnv env;
};

TEST_F(ErrorTest, CppExceptionsBecomeLuaErrorsWithTheirMessage) {
  EXPECT_EQ(LuaErrorOf(env, "\nErrors.BuildThenThrow(1)"),
            "chunk:2: failed after building 1000 xxx");
  EXPECT_EQ(LuaErrorOf(env, "Errors.ThrowNonStandard()"), "chunk:1: unknown C++ exception");
  // Scripts can catch them like any Lua error.
  EXPECT_EQ(env.DoString<std::string>(
                "local ok, e = pcall(Errors.BuildThenThrow, 1); return tostring(ok) .. ' ' .. e"),
            "false failed after building 1000 xxx");
  ExpectBalanced(env);
}

TEST_F(ErrorTest, ThrowingAfterAllocatingLeaksNothing) {
  // Run in the sanitizer build: LeakSanitizer fails the binary if any of these leak.
  env.DoString(R"(
    local long = string.rep('y', 500)
    for i = 1, 200 do
      assert(not pcall(Errors.BuildThenThrow, i))
      assert(not pcall(Errors.TakeTwo, long, 'not a number'))
      assert(not pcall(Errors.ThrowNonStandard))
    end
  )");
  EXPECT_EQ(LuaErrorOf(env, "Errors.TakeTwo(string.rep('z', 100), {})"),
            "chunk:1: bad argument #2 to 'TakeTwo' (number expected, got table)");
  ExpectBalanced(env);
}

TEST_F(ErrorTest, LuaErrorsCarryMessageAndTraceback) {
  env.DoString(
      "local function inner() error('boom') end\n"
      "function outer() inner() end\n",
      "game/main.lua");
  LuaFunction outer = env.Global<LuaFunction>("outer");
  try {
    outer.Call();
    FAIL() << "expected a ScriptError";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), "game/main.lua:1: boom");
    EXPECT_EQ(e.traceback().rfind("stack traceback:", 0), 0u) << e.traceback();
    EXPECT_NE(e.traceback().find("game/main.lua:1: in"), std::string::npos) << e.traceback();
    EXPECT_NE(e.traceback().find("game/main.lua:2: in function 'outer'"), std::string::npos)
        << e.traceback();
    EXPECT_NE(e.full().find("boom\nstack traceback:"), std::string::npos);
  }
  ExpectBalanced(env);
}

TEST_F(ErrorTest, ErrorValuesThatAreNotStrings) {
  EXPECT_EQ(LuaErrorOf(env, "error({})"), "(error object is a table value)");
  EXPECT_EQ(
      LuaErrorOf(env, "error(setmetatable({}, {__tostring = function() return 'custom' end}))"),
      "custom");
  EXPECT_EQ(LuaErrorOf(env, "error('plain', 0)"), "plain");
}

TEST_F(ErrorTest, ErrorsCrossNestedCallsBothWays) {
  // Lua -> C++ -> Lua: the inner Lua error reaches the bound function as ScriptError, which
  // goes back to the outer script as a Lua error with the inner message, which keeps the one
  // file:line it has however many binding levels it crosses.
  std::string message = LuaErrorOf(env, "Errors.CallBack(function() error('deep') end)");
  EXPECT_EQ(message, "chunk:1: deep");
  EXPECT_EQ(LuaErrorOf(env,
                       "Errors.CallBack(function() Errors.CallBack(function()\n"
                       "  Errors.CallBack(function() error('deeper') end) end) end)"),
            "chunk:2: deeper");
  EXPECT_EQ(env.DoString<int>("return Errors.CallBack(function() return 5 end)"), 5);
  ExpectBalanced(env);
}

TEST_F(ErrorTest, SyntaxErrorsAndBinaryChunks) {
  EXPECT_EQ(LuaErrorOf(env, "x = = 1"), "chunk:1: unexpected symbol near '='");
  // Only source text is run: precompiled chunks are refused.
  std::string binary = env.DoString<std::string>("return string.dump(function() end)");
  std::string message = testing::ErrorOf([&] { env.DoString(binary, "dumped"); });
  EXPECT_NE(message.find("attempt to load a binary chunk"), std::string::npos) << message;
  ExpectBalanced(env);
}

// Scripts reach no file by path, no precompiled chunk, no command and no process exit; load
// still compiles source text.
TEST_F(ErrorTest, ScriptsCannotRunFilesBytecodeOrCommands) {
  for (const char* gone : {"dofile", "loadfile", "os.execute", "os.exit", "io.popen"}) {
    EXPECT_TRUE(env.DoString<bool>(std::string("return ") + gone + " == nil")) << gone;
  }
  EXPECT_EQ(env.DoString<int>("return load('return 1 + 2')()"), 3);
  EXPECT_EQ(env.DoString<int>("return load('return x', 'c', 'b', {x = 4})()"), 4);
  std::string refused = env.DoString<std::string>(
      "local f, e = load(string.dump(function() end), 'd', 'b')\n"
      "return tostring(f) .. ' ' .. e");
  EXPECT_NE(refused.find("attempt to load a binary chunk"), std::string::npos) << refused;
  EXPECT_TRUE(env.DoString<bool>("return os.time() > 0 and type(io.open) == 'function'"));
  ExpectBalanced(env);
}

}  // namespace
}  // namespace engine
