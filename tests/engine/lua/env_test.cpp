// The environment: running source, module loaders, globals and namespaces, print, and what
// happens to references and running code when the environment is disposed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>

#include <unistd.h>

#include "engine/log/log.h"
#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ErrorOf;
using testing::ExpectBalanced;
using testing::LuaErrorOf;

namespace fs = std::filesystem;

// A loader like the host's: "<root><name>.lua", the name used unchanged.
class FileLoaderTest : public ::testing::Test {
 protected:
  // Module files are written to a folder named after the process id, so test processes running at
  // once don't share it, and they exist before the loader that reads them is added.
  void SetUp() override {
    // Short: Lua shortens chunk names beyond about 60 characters in messages.
    m_Root = fs::temp_directory_path() / ("ml" + std::to_string(::getpid()));
    fs::create_directories(m_Root / "ui");
    // A loaded chunk receives its arguments in `...`, so `select(2, ...)` hands the second one
    // back to the test as `file`.
    Write("ui.main.lua", "return {name = 'dotted', file = select(2, ...)}");
    Write("ui/panel.lua", "return 'panel in a folder'");
    Write("broken.lua", "local x = = 1");
    Write("fails.lua", "local t = {}\nlocal function f() error('module failed') end\nf()\n");
    std::string root = m_Root.string() + "/";
    // The name is recorded before it is rewritten, so `requested` holds exactly what the script
    // passed to require. The root is captured by value because the local string is gone once SetUp
    // returns, while the loader stays with the environment.
    env.AddLoader([root, this](std::string& name) -> std::optional<std::string> {
      requested.push_back(name);
      // The rewrite happens before the file is opened, so a failed lookup also leaves the path in
      // `name`. MissingModulesFallThroughToLuasMessage relies on that to find the path in Lua's
      // message.
      name = root + name + ".lua";
      std::ifstream in(name, std::ios::binary);
      if (!in) {
        return std::nullopt;
      }
      return std::string(std::istreambuf_iterator<char>(in), {});
    });
  }
  void TearDown() override { fs::remove_all(m_Root); }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // complete when the loader reads it. No folders are made here: SetUp has to create `ui` before
  // `ui/panel.lua` is written.
  void Write(const std::string& rel, const std::string& text) {
    std::ofstream(m_Root / rel, std::ios::binary) << text;
  }
  std::string Path(const std::string& rel) { return m_Root.string() + "/" + rel; }

  fs::path m_Root;
  // Declared before `env` so that it is destroyed after it; the loader held by the environment
  // writes to this vector through `this`.
  std::vector<std::string> requested;
  LuaEnv env;
};

// Had the dot been turned into a folder separator, the loader would look for `ui/main.lua`, which
// SetUp doesn't write, and the first require would fail.
TEST_F(FileLoaderTest, ModuleNamesReachTheLoaderUnchanged) {
  EXPECT_EQ(env.DoString<std::string>("return require('ui.main').name"), "dotted");
  EXPECT_EQ(requested.back(), "ui.main");
  // The chunk gets the replaced name (the path) as its second argument.
  EXPECT_EQ(env.DoString<std::string>("return require('ui.main').file"), Path("ui.main.lua"));
  EXPECT_EQ(env.DoString<std::string>("return require('ui/panel')"), "panel in a folder");
  ExpectBalanced(env);
}

// Run-time and syntax errors take different routes. `fails` compiles and raises while running, so
// its message is only the position and text; `broken` never compiles, so require wraps the
// compiler's message with the module name and the file.
TEST_F(FileLoaderTest, ReplacedNameIsTheChunkNameInErrors) {
  try {
    env.DoString("require 'fails'");
    FAIL() << "expected a ScriptError";
  } catch (const ScriptError& e) {
    EXPECT_EQ(e.message(), Path("fails.lua") + ":2: module failed");
    EXPECT_NE(e.traceback().find(Path("fails.lua") + ":3: in main chunk"), std::string::npos)
        << e.traceback();
  }
  std::string syntax = LuaErrorOf(env, "require 'broken'");
  EXPECT_NE(syntax.find("error loading module 'broken' from file '" + Path("broken.lua") + "'"),
            std::string::npos)
      << syntax;
  EXPECT_NE(syntax.find(Path("broken.lua") + ":1: unexpected symbol"), std::string::npos) << syntax;
}

// A loader that returns nullopt isn't an error in itself. The search goes on, and the final
// message gathers every place tried, from package.preload to the path this loader left in `name`.
TEST_F(FileLoaderTest, MissingModulesFallThroughToLuasMessage) {
  std::string message = LuaErrorOf(env, "require 'nowhere'");
  EXPECT_NE(message.find("module 'nowhere' not found"), std::string::npos) << message;
  EXPECT_NE(message.find("no field package.preload['nowhere']"), std::string::npos) << message;
  EXPECT_NE(message.find("no file '" + Path("nowhere.lua") + "'"), std::string::npos) << message;
}

// The comparison is exact: the exception's text arrives with no chunk position in front and no
// "error loading module" wrapper around it.
TEST(LoaderTest, ThrowingLoaderIsAScriptError) {
  LuaEnv env;
  env.AddLoader(
      [](std::string&) -> std::optional<std::string> { throw std::runtime_error("disk on fire"); });
  EXPECT_EQ(LuaErrorOf(env, "require 'x'"), "disk on fire");
  ExpectBalanced(env);
}

// A loader that returns source ends the search. `first` is answered by loader 1 and adds "1";
// `other` is declined by loader 1 and answered by loader 2, adding "12", which gives "112".
TEST(LoaderTest, LoadersRunInTheOrderAdded) {
  LuaEnv env;
  std::string order;
  env.AddLoader([&](std::string& n) -> std::optional<std::string> {
    order += "1";
    if (n == "first") {
      return "return 'from first'";
    }
    return std::nullopt;
  });
  env.AddLoader([&](std::string&) -> std::optional<std::string> {
    order += "2";
    return "return 'from second'";
  });
  EXPECT_EQ(env.DoString<std::string>("return require 'first'"), "from first");
  EXPECT_EQ(env.DoString<std::string>("return require 'other'"), "from second");
  EXPECT_EQ(order, "112");
}

// One print call becomes one Info entry, with its arguments turned into text and joined by tabs,
// nil included.
TEST(EnvTest, PrintGoesToTheEngineLog) {
  auto sink = std::make_shared<MemorySink>();
  log::AddSink(sink);
  LuaEnv env;
  env.DoString("print('a', 1, nil, true)");
  log::RemoveSink(sink);
  EXPECT_TRUE(sink->Contains(LogLevel::Info, "a\t1\tnil\ttrue"));
}

TEST(EnvTest, GlobalsAndNamespaces) {
  LuaEnv env;
  env.SetGlobal("answer", 42);
  EXPECT_EQ(env.DoString<int>("return answer"), 42);
  EXPECT_EQ(env.Global<int>("answer"), 42);
  // A missing global reads as nil, which a LuaRef can hold but an int can't, so only the typed
  // read below fails, with an error naming the global.
  EXPECT_TRUE(env.Global<LuaRef>("nothing").isNil());
  EXPECT_EQ(ErrorOf([&] { env.Global<int>("nothing"); }),
            "global 'nothing': number expected, got nil");
  LuaTable ui = env.Namespace("engine.ui");
  ui.Set("size", 3);
  EXPECT_EQ(env.DoString<int>("return engine.ui.size"), 3);
  // Asking for the same path again must give the table made before, not a fresh one that would
  // drop `size`.
  EXPECT_EQ(env.Namespace("engine.ui"), ui);
  // The `engine` table already held IsNull, and creating `engine.ui` inside it must leave that
  // function in place.
  EXPECT_TRUE(env.DoString<bool>("return type(engine.IsNull) == 'function'"));
  env.SetGlobal("n", 1);
  EXPECT_THROW(env.Namespace("n"), ScriptError);
  LuaTable t = env.NewTable();
  t.Set(1, "one");
  // An empty LuaRef stands for nil, and assigning nil to a Lua key stores nothing. Only the entry
  // at index 1 remains, hence one pair and length 1.
  t.Set("k", LuaRef());
  EXPECT_EQ(t.Length(), 1u);
  EXPECT_EQ(t.Pairs().size(), 1u);
  ExpectBalanced(env);
}

// One walk serves LuaEnv::Namespace and the class tables registration publishes: empty names
// and non-table values in the way are errors naming the part.
TEST(EnvTest, NamespacePathsFollowOneRule) {
  struct Kind {};
  struct Case {
    const char* path;
    const char* error;  // empty: the path is fine
  };
  const Case cases[] = {
      {"fresh", ""},
      {"deep.er.still", ""},
      {"t.inner", ""},  // an existing table is used as it is
      {"a..b", "bad namespace 'a..b': empty name"},
      {".a", "bad namespace '.a': empty name"},
      {"a.", "bad namespace 'a.': empty name"},
      {"num.x", "namespace 'num.x': 'num' is a number, not a table"},
      {"t.s.x", "namespace 't.s.x': 't.s' is a string, not a table"},
      {"t.inner.f", "namespace 't.inner.f': 't.inner.f' is a function, not a table"},
  };
  for (const Case& c : cases) {
    // Each path gets a new environment, since the accepted ones leave tables and a class behind
    // that would change what later cases find.
    LuaEnv env;
    env.DoString("num = 5; t = {s = 'text', inner = {f = print}}");
    EXPECT_EQ(ErrorOf([&] { env.Namespace(c.path); }), *c.error ? c.error : "<no error>") << c.path;
    // Class must report the same error as Namespace for a bad path. For a good one it walks the
    // tables the call above has just made and publishes `Kind` in the last of them.
    EXPECT_EQ(ErrorOf([&] { Class<Kind>(env, c.path, "Kind"); }), *c.error ? c.error : "<no error>")
        << c.path;
    if (!*c.error) {
      EXPECT_TRUE(env.DoString<bool>(std::string("return ") + c.path + ".Kind ~= nil")) << c.path;
    }
    // Neither failed walk may replace the value that stood in its way: `t.s` and `num` still join
    // to "text5".
    EXPECT_EQ(env.DoString<std::string>("return t.s .. num"), "text5") << "left as it was";
    ExpectBalanced(env);
  }
}

// References may outlive both the Lua state and the environment object. Locals are destroyed in
// reverse order, so `env`, declared first, would normally go last; the explicit reset at the end
// makes the references be destroyed after it.
TEST(EnvTest, ReferencesFailCleanlyAfterDispose) {
  auto env = std::make_unique<LuaEnv>();
  env->DoString("t = {x = 1}; function f() return 1 end");
  LuaTable t = env->Global<LuaTable>("t");
  LuaFunction f = env->Global<LuaFunction>("f");
  LuaRef copy = t;
  env->Dispose();
  EXPECT_TRUE(env->disposed());
  EXPECT_EQ(env->state(), nullptr);
  const std::string gone = "Lua environment has been disposed";
  EXPECT_EQ(ErrorOf([&] { f.Call<int>(); }), gone);
  EXPECT_EQ(ErrorOf([&] { t.Get<int>("x"); }), gone);
  EXPECT_EQ(ErrorOf([&] { t.CallMethod("m"); }), gone);
  EXPECT_EQ(ErrorOf([&] { copy.As<LuaTable>(); }), gone);
  EXPECT_EQ(ErrorOf([&] { env->DoString("x = 1"); }), gone);
  EXPECT_FALSE(t.alive());
  LuaRef copied = t;  // copying and destroying dead references is safe
  env.reset();        // the environment object goes first; the references after
}

struct Host {};
// Bound functions are passed as template arguments and can't capture anything, so the test hands
// them its environment through this global.
LuaEnv* g_Env = nullptr;
void DisposeFromScript() {
  g_Env->Dispose();
}

TEST(EnvTest, DisposeFromInsideAScriptWaitsForTheCallToReturn) {
  LuaEnv env;
  g_Env = &env;
  Class<Host>(env, "Host").Static<&DisposeFromScript>("Dispose");
  // The script goes on running after asking; the state closes when the call returns.
  EXPECT_EQ(env.DoString<int>("Host.Dispose(); local t = {} for i = 1, 100 do t[i] = i end "
                              "return #t"),
            100);
  EXPECT_TRUE(env.disposed());
  EXPECT_EQ(env.state(), nullptr);
  g_Env = nullptr;
}

// Calling back into Lua from a bound function puts a second C++ call on top of the one already
// running, the nesting the next test needs.
int CallBack(LuaFunction f) {
  return f.Call<int>();
}
// Set by a Lua finaliser, so a script can tell whether the state has begun to close while its own
// call is still running.
bool g_Closed = false;
void MarkClosed() {
  g_Closed = true;
}
bool WasClosed() {
  return g_Closed;
}

// The depth of calls decides when the state closes: the return of `inner` ends only the nested
// call, and `outer` must still be able to run Lua code after it. A failed assert in either
// function would surface as a ScriptError from the outermost call.
TEST(EnvTest, DisposeFromANestedCallWaitsForTheOutermostCall) {
  LuaEnv env;
  g_Env = &env;
  g_Closed = false;
  Class<Host>(env, "Host")
      .Static<&DisposeFromScript>("Dispose")
      .Static<&CallBack>("CallBack")
      .Static<&MarkClosed>("MarkClosed")
      .Static<&WasClosed>("WasClosed");
  // C++ -> outer -> CallBack -> C++ -> inner, which asks for the close and goes on running; so
  // do the calls it returns through, until the outermost one ends and the state closes (which
  // runs the finaliser of `keep`).
  env.DoString(R"(
    keep = setmetatable({}, {__gc = function() Host.MarkClosed() end})
    function inner()
      Host.Dispose()
      local t = {} for i = 1, 100 do t[i] = i end
      assert(not Host.WasClosed())
      return #t
    end
    function outer()
      local n = Host.CallBack(inner)
      assert(not Host.WasClosed())
      return n + 1
    end
  )");
  LuaFunction outer = env.Global<LuaFunction>("outer");
  // `inner` returns the 100 entries it filled after asking for the close, and `outer` adds 1.
  EXPECT_EQ(outer.Call<int>(), 101);
  EXPECT_TRUE(g_Closed);
  EXPECT_TRUE(env.disposed());
  EXPECT_EQ(env.state(), nullptr);
  EXPECT_EQ(ErrorOf([&] { outer.Call<int>(); }), "Lua environment has been disposed");
  g_Env = nullptr;
}

std::unique_ptr<LuaEnv>* g_Owner = nullptr;
// unique_ptr's reset clears the pointer and deletes the LuaEnv at once, while the Lua call that
// led here is still on the stack.
void DestroyFromScript() {
  g_Owner->reset();
}

// Stronger than Dispose: the LuaEnv object itself is gone before the script returns. The Lua state
// has to last until `run` finishes and its string result has been converted, after which the
// reference reports itself dead.
TEST(EnvTest, DestroyingTheEnvironmentFromInsideACall) {
  auto owned = std::make_unique<LuaEnv>();
  g_Owner = &owned;
  Class<Host>(*owned, "Host").Static<&DestroyFromScript>("Kill");
  owned->DoString("function run() Host.Kill(); return 'still here' end");
  LuaFunction run = owned->Global<LuaFunction>("run");
  EXPECT_EQ(run.Call<std::string>(), "still here");
  EXPECT_EQ(owned, nullptr);
  EXPECT_FALSE(run.alive());
  g_Owner = nullptr;
}

}  // namespace
}  // namespace engine
