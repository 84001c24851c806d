// Scripts that try to crash the host or to reach code outside the Lua root, each run through the
// real `morna run`: every run ends normally (exit 0, no signal, no sanitizer report), and where
// the script does something wrong exactly the expected error lines reach the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

// One row of the table behind HostileScriptTest. Run pastes init as text between "function
// luaMain:init()" and "end", so it has to be a valid Lua function body, and its locals are gone
// once init returns; values meant to live until shutdown go into globals such as keep. The last
// two fields have defaults, so most rows stop after logHas.
struct HostileCase {
  // Also becomes the last part of the gtest name, so it must be unique in the table and hold only
  // letters, digits and underscores.
  const char* name;
  // The body of luaMain:init(); the run quits on its second frame.
  const char* init;
  // Error lines ("error: " and "exception: ") the run must log.
  int errorLines;
  // Text the log must hold ("" for none), and text it must not.
  const char* logHas;
  // A row that needs termAfter has to spell this one out as "" first, as EndlessLoopEndsOnSigterm
  // does.
  const char* logLacks = "";
  // Seconds after which the run gets SIGTERM (0: none).
  int termAfter = 0;
};

// The error count is of log lines, not of errors raised: one caught by pcall and printed arrives
// as an "info: " line and does not count. EnumerationValueOutsideItsSet wraps its first assignment
// in pcall and leaves the second bare, so it expects 1. An uncaught error ends init at that point,
// which is why such a statement comes last in its script. ErrorInAFinaliser expects its message in
// the log but no line with a counted prefix, hence 0.
const HostileCase kCases[] = {
    {"FinaliserReadsAValueAtShutdown",
     R"(keep = setmetatable({v = engine.Vector3.new(1, 2, 3)},
                          {__gc = function(s) print("gc " .. s.v.x) end}))",
     0, "info: gc 1.0"},
    {"FinaliserReadsASceneObjectAtShutdown",
     R"(keep = setmetatable({o = engine.SceneObject.new("kept")},
                          {__gc = function(s) print("gc " .. s.o.name) end}))",
     0, "info: gc kept"},
    {"ResurrectedValueReadsAsDestroyed",
     R"(do
  local v = engine.Vector3.new(1, 2, 3)
  setmetatable({}, {__gc = function() saved = v end})
end
collectgarbage() collectgarbage()
print(pcall(function() return saved.x end)))",
     0, "object destroyed"},
    {"ClassFinaliserCalledByHandReadsAsDestroyed",
     R"(local v = engine.Vector3.new(1, 2, 3)
local o = engine.SceneObject.new("o")
local r = engine.Bundle.LoadFromFileAsync("missing.bundle")
for _, box in ipairs({v, o, r}) do
  local gc = debug.getmetatable(box).__gc
  gc(box) gc(box)
  print(pcall(function() return box.x or box.name or box.isDone end))
  print(engine.IsNull(box), tostring(box))
end
print(o.name))",
     1, "object destroyed"},
    {"ClassMetatablesAreProtected",
     R"(print("mt", getmetatable(engine.Vector3.new()), getmetatable(engine.Vector3))
setmetatable(engine.Vector3, nil))",
     1, "info: mt\tfalse\tfalse"},
    {"RequireSearchesOnlyTheLuaRoot",
     R"(print("package", package.loadlib, package.cpath, package.path, #package.searchers)
print(pcall(require, "outside")))",
     1, "module 'outside' not found", "escaped"},
    {"DebugRawsetIntoTheMembersTable",
     R"(local t = engine.SceneObject.new("x").transform
local _, members = debug.getupvalue(debug.getmetatable(t).__index, 1)
rawset(members, "position", 99999)
print(t.position))",
     1, "invalid member entry for 'position'"},
    {"DebugReplacesAnOverloadSet",
     R"(local foreign
for k in pairs(debug.getregistry()) do
  if type(k) == "userdata" then foreign = k end
end
debug.setupvalue(engine.Vector3.new, 1, foreign)
print(engine.Vector3.new(1, 2, 3)))",
     1, "overload set of this function was replaced"},
    {"DebugReplacesTheIdentityTable",
     R"(local reg = debug.getregistry()
for k, v in pairs(reg) do
  if type(v) == "table" and (debug.getmetatable(v) or {}).__mode == "v" then reg[k] = 42 end
end
print("still " .. engine.SceneObject.new("alive").name))",
     0, "info: still alive"},
    {"DebugReplacesEveryBindingRegistryEntry",
     R"(local reg = debug.getregistry()
for k in pairs(reg) do
  if type(k) == "userdata" then reg[k] = 1 end
end
print(engine.Vector3.new(1, 2, 3)))",
     1, "is not registered"},
    {"EnumerationValueOutsideItsSet",
     R"(local img = engine.SceneObject.new("i"):AddComponent("Image")
print(pcall(function() img.type = 1 end))
img.type = 99)",
     1, "engine.ImageType expected, got 99"},
    {"FileNameWithANulByte",
     R"(print(pcall(CUtility.ReadFile, CAppConst.LuaFilePath .. "luaMain.lua\0.png"))
CUtility.SaveFile("zz", CAppConst.DataFileFolderPath, "evil\0.txt"))",
     1, "NUL byte"},
    {"EndlessLoopEndsOnSigterm", R"(print("looping") while true do end)", 1, "interrupted", "", 3},
    {"DeepHierarchyClone",
     R"(local root = engine.SceneObject.new("root")
local t = root.transform
for _ = 1, 50000 do t = engine.SceneObject.new("n", t).transform end
local copy = engine.Instantiate(root)
print("cloned " .. copy.name))",
     0, "info: cloned root(Clone)"},
    {"DeepHierarchyWorldPosition",
     R"(local t = engine.SceneObject.new("root").transform
for _ = 1, 200000 do t = engine.SceneObject.new("n", t).transform end
print("leaf at " .. tostring(t.position.x)))",
     0, "info: leaf at 0.0"},
    {"ListListenerThatReentersAndDestroysItsClones",
     R"(local root = engine.SceneObject.new("list")
root:AddComponent("UIRect")
local view = engine.SceneObject.new("scv_view", root.transform)
view:AddComponent("UIRect")
local content = engine.SceneObject.new("scv_content", view.transform):AddComponent("UIRect")
engine.SceneObject.new("pfb_item", view.transform):AddComponent("UIRect")
view:AddComponent("ScrollRect").content = content
local list = root:AddComponent("CUIList")
local l, depth = {}, 0
function l:onItemShow(item)
  depth = depth + 1
  if depth == 1 then list:Init(0 / 0, {this = l}) end
  engine.Destroy(item.go)
end
function l:onItemHide(item) end
list:Init(1e30, {this = l})
content.anchoredPosition = engine.Vector2.new(0, 50)
list:Init(2, {this = l})
content.anchoredPosition = engine.Vector2.new(0, 150)
list:SetRectTransformSize(content, engine.Vector2.new(0 / 0, 1e38))
list:RefreshAllItem()
print("list survived " .. depth))",
     0, "info: list survived 3"},
    {"ConstantsAreReadOnly",
     R"(CAppConst.REVIEW_STATE = true
CAppConst.UPDATE_URL = "http://127.0.0.1:9/u"
CAppConst.RealHotUpdateUrl = "http://127.0.0.1:9/h"
print("settings " .. CAppConst.UPDATE_URL)
CAppConst.APP_NAME = "x")",
     1, "constant 'APP_NAME' is read-only"},
    {"ErrorInAFinaliser",
     R"(setmetatable({}, {__gc = function() error("from gc") end})
collectgarbage()
print("after gc"))",
     0, "from gc"},
    {"EndlessMetamethodRecursion",
     R"(local t = setmetatable({}, {__index = function(t, k) return t[k] end})
print(t.x))",
     1, "stack overflow"},
    {"HugeString", R"(print(pcall(string.rep, "x", 1 << 40)))", 0, "info: false"},
    // The environment closes once the running call returns; what comes after finds none.
    {"DisposeFromAScript", R"(CLuaMgr.Instance:Dispose() print("disposed"))", 1, "info: disposed"},
};

// The case's name instead of its bytes in test output.
void PrintTo(const HostileCase& c, std::ostream* os) {
  *os << c.name;
}

// Splits the log at line breaks and looks only at how each line begins. A message with a traceback
// under it counts once, and "info: error: x" not at all: "error: a", "  more", "exception: b"
// gives 2.
int CountErrorLines(const std::string& log) {
  int count = 0;
  std::istringstream in(log);
  for (std::string line; std::getline(in, line);) {
    // Every run of this bare game reports its missing bundle manifest once.
    if (line.find("manifest") != std::string::npos) {
      // The word anywhere in the line is enough to skip it, so a new case cannot count on an error
      // line that mentions a manifest.
      continue;
    }
    if (line.starts_with("error: ") || line.starts_with("exception: ")) {
      ++count;
    }
  }
  return count;
}

// gtest builds a new fixture for each case, so every script starts with its own empty scratch
// folder. SetUp writes what is the same for all cases, the game and the decoys in work; Run then
// adds the case's script under storage and starts the game from inside work.
class HostileScriptTest : public ::testing::TestWithParam<HostileCase> {
 protected:
  void SetUp() override {
    const std::filesystem::path root = scratch_.path();
    // Run changes into this folder and joins the commands with &&, so without it morna would not
    // start at all.
    std::filesystem::create_directories(root / "work");
    scratch_.Write("game/project.json", R"({"name": "hostile", "firstScene": "main.json"})");
    scratch_.Write("game/main.json", R"({"objects": [{"name": "Main", "components": [
        {"type": "CMain"}, {"type": "CFrameworkAutoStart"}]}]})");
    // What Lua's own searchers would have found in the working folder.
    scratch_.Write("work/outside.lua", "print('escaped')");
    // Shares its name with the script Run writes. If this one were loaded instead, init would
    // never run and the case's expected text would be missing from the log.
    scratch_.Write("work/luaMain.lua", "print('escaped')");
  }

  testsupport::ProcessResult Run(const HostileCase& c) {
    // The line breaks around c.init keep a script's last line, even a Lua comment, from swallowing
    // the closing "end". Quit comes with the second onUpdate call; if that is never reached,
    // --frames 100 still bounds the run.
    scratch_.Write("storage/morna/lua/luaMain.lua", std::string(R"(configMgr = {}
luaMain = {frames = 0}
function luaMain:init()
)") + c.init + R"(
end
function luaMain:onUpdate()
  self.frames = self.frames + 1
  if self.frames == 2 then engine.Application.Quit() end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)");
    // By itself timeout exits with 124 when the time runs out; --preserve-status passes on morna's
    // own status, so the exit code check still tells whether morna ended normally after the
    // signal. With termAfter 3 the prefix is "timeout --preserve-status -s TERM 3 ", with 0 it is
    // empty.
    const std::string timeout =
        c.termAfter > 0 ? "timeout --preserve-status -s TERM " + std::to_string(c.termAfter) + " "
                        : "";
    // The timeout prefix stands after the &&, so it covers morna and not the cd. All paths are
    // used from inside work and therefore have to be absolute.
    return RunProcess("cd " + ShellQuote((scratch_ / "work").string()) + " && " + timeout +
                      std::string(MORNA_BINARY_DIR) + "/morna run " +
                      ShellQuote((scratch_ / "game").string()) + " --storage " +
                      ShellQuote((scratch_ / "storage").string()) + " --dt 0.02 --frames 100");
  }

  morna_test::ScratchDir scratch_;
};

TEST_P(HostileScriptTest, RunEndsNormallyWithTheExpectedErrorLines) {
  const HostileCase& c = GetParam();
  const testsupport::ProcessResult result = Run(c);
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  // The exit code alone is not enough: the undefined behaviour sanitizer by default prints its
  // "runtime error:" line and lets the program go on.
  EXPECT_EQ(result.errors.find("Sanitizer"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("runtime error:"), std::string::npos) << result.errors;
  // An exact match, so a surplus error line fails the case just as a missing one does.
  EXPECT_EQ(CountErrorLines(result.errors), c.errorLines) << result.errors;
  EXPECT_NE(result.errors.find(c.logHas), std::string::npos) << c.logHas << "\n" << result.errors;
  // An empty string is found at position 0 of any log, so without this guard every row that leaves
  // logLacks out would fail. For logHas the same fact makes "" pass.
  if (*c.logLacks != '\0') {
    EXPECT_EQ(result.errors.find(c.logLacks), std::string::npos) << result.errors;
  }
}

// The generator puts the row's name where gtest would put an index, so a single case can be picked
// with a filter such as "*HugeString".
INSTANTIATE_TEST_SUITE_P(Cases, HostileScriptTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Without luaMain.lua in the Lua root, the one in the working folder does not run instead.
TEST(HostileScriptRoot, MissingLuaMainIsNotTakenFromTheWorkingFolder) {
  // HostileScriptTest::Run does not fit here, since it writes a luaMain.lua into the Lua root, so
  // the folders are set up by hand.
  morna_test::ScratchDir scratch;
  scratch.Write("game/project.json", R"({"name": "hostile", "firstScene": "main.json"})");
  scratch.Write("game/main.json", R"({"objects": [{"name": "Main", "components": [
      {"type": "CMain"}, {"type": "CFrameworkAutoStart"}]}]})");
  scratch.Write("work/luaMain.lua", "print('escaped') luaMain = {}");
  // The Lua root exists but is empty: the lookup fails for want of the file, not of the folder.
  std::filesystem::create_directories(scratch / "storage/morna/lua");
  // No script is there to call Quit, so the run ends through --frames 3.
  const auto result = RunProcess("cd " + ShellQuote((scratch / "work").string()) + " && " +
                                 std::string(MORNA_BINARY_DIR) + "/morna run " +
                                 ShellQuote((scratch / "game").string()) + " --storage " +
                                 ShellQuote((scratch / "storage").string()) + " --frames 3");
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result.errors.find("escaped"), std::string::npos) << result.errors;
  // The absence of "escaped" would also hold if nothing had tried to load luaMain; this message
  // shows that the lookup took place and failed.
  EXPECT_NE(result.errors.find("module 'luaMain' not found"), std::string::npos) << result.errors;
}

}  // namespace
