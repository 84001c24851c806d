// The Lua stubs against what calls really return: for a table of members of the real host API,
// the type a stub declares is checked against the value a script gets from the member.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "app/api_docs.h"
#include "engine/context/context.h"
#include "engine/lua/env.h"
#include "host/core/host_context.h"
#include "host/script/exposed_classes.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace app {
namespace {

struct Member {
  const char* stub;  // "engine.Vector3.new", "CResourceMgr:LoadObject", "engine.Transform.parent"
  const char* call;  // a Lua expression that uses the member
};

const Member kMembers[] = {
    {"engine.Vector3.new", "engine.Vector3.new(1, 2, 3)"},
    {"engine.Vector3.zero", "engine.Vector3.zero"},
    {"engine.Quaternion.Euler", "engine.Quaternion.Euler(engine.Vector3.new(0, 90, 0))"},
    {"CUtility.Md5", "CUtility.Md5('abc')"},
    {"CUtility.BitOperation", "CUtility.BitOperation(3)"},
    {"CUtility.FindFunc", "CUtility.FindFunc(engine.SceneObject.new('a').transform, 'none')"},
    {"CUtility.ReadFile", "CUtility.ReadFile('/nonexistent/file.txt')"},
    {"CUtility.TryGetIntersectPoint",
     "CUtility.TryGetIntersectPoint(engine.Vector3.new(0, 0, 0), engine.Vector3.new(1, 1, 0), "
     "engine.Vector3.new(0, 1, 0), engine.Vector3.new(1, 0, 0))"},
    {"CAppConst.APP_NAME", "CAppConst.APP_NAME"},
    {"CAppConst.GAME_FRAME", "CAppConst.GAME_FRAME"},
    {"CAppConst.REVIEW_STATE", "CAppConst.REVIEW_STATE"},
    {"engine.Application.platform", "engine.Application.platform"},
    {"engine.SceneObject.new", "engine.SceneObject.new('o')"},
    {"engine.SceneObject:AddComponent", "engine.SceneObject.new('o'):AddComponent('Image')"},
    {"engine.SceneObject:GetComponent", "engine.SceneObject.new('o'):GetComponent('Image')"},
    {"engine.Bundle.LoadFromFile", "engine.Bundle.LoadFromFile('/nonexistent.bundle')"},
    {"CResourceMgr:LoadObject", "CResourceMgr.Instance:LoadObject('none', 'none')"},
    {"CResourceMgr:LoadAssetBundle", "CResourceMgr.Instance:LoadAssetBundle('none')"},
    {"engine.IntList.new", "engine.IntList.new({1, 2})"},
    {"engine.Transform.parent", "engine.SceneObject.new('root').transform.parent"},
    {"engine.Transform.position", "engine.SceneObject.new('p').transform.position"},
    {"CLuaMgr.Instance", "CLuaMgr.Instance"},
    {"engine.IsNull", "engine.IsNull(nil)"},
    {"engine.Instantiate", "engine.Instantiate(engine.SceneObject.new('c'))"},
};

// The type the stubs give a member: the first @return of a function, the @type of a static,
// the @field of an object's field. "" when the stubs do not have it.
std::string StubTypeOf(const std::string& stubs, const std::string& member) {
  const std::size_t split = member.find_last_of(".:");
  const std::string owner = member.substr(0, split);
  const std::string name = member.substr(split + 1);
  if (std::size_t at = stubs.find("\nfunction " + member + "("); at != std::string::npos) {
    // The annotations above the function, back to the blank line before them.
    const std::size_t start = stubs.rfind("\n\n", at);
    const std::string block = stubs.substr(start, at - start);
    const std::size_t ret = block.find("---@return ");
    if (ret == std::string::npos) {
      return "nil";
    }
    return block.substr(ret + 11, block.find('\n', ret) - ret - 11);
  }
  if (std::size_t at = stubs.find("\n" + member + " = nil\n"); at != std::string::npos) {
    const std::size_t type = stubs.rfind("---@type ", at);
    return stubs.substr(type + 9, at - type - 9);
  }
  std::size_t cls = stubs.find("---@class " + owner);
  while (cls != std::string::npos) {
    const std::size_t end = stubs.find("\n\n", cls);
    const std::size_t field = stubs.find("---@field " + name + " ", cls);
    if (field != std::string::npos && field < end) {
      const std::size_t from = field + 11 + name.size();
      return stubs.substr(from, stubs.find('\n', from) - from);
    }
    cls = stubs.find("---@class " + owner + " ", cls + 1);
  }
  return "";
}

class StubTruthTest : public ::testing::Test {
 protected:
  // What a value is, as the stubs would name it: nil, number, string, boolean, table, or the
  // bound class's short name.
  std::string Kind(const std::string& expression) {
    return m_Env.DoString<std::string>(
        "local v = " + expression +
        "\nif v == nil then return 'nil' end"
        "\nif type(v) == 'userdata' then return debug.getmetatable(v).__name end"
        "\nreturn type(v)");
  }

  // Whether a value of kind `kind` fits the declared `type`.
  bool Fits(const std::string& kind, std::string type) const {
    const bool optional = type.ends_with("?");
    if (optional) {
      type.pop_back();
    }
    if (kind == "nil") {
      return optional;
    }
    if (type == "integer" || type == "number" || m_Enums.contains(type)) {
      return kind == "number";
    }
    if (type == "string" || type == "boolean") {
      return kind == type;
    }
    if (type.ends_with("[]") || type.starts_with("table")) {
      return kind == "table";
    }
    // A class: the value's class or one derived from it.
    for (auto it = m_ClassesByName.find(kind); it != m_ClassesByName.end();) {
      if (it->second->qualifiedName() == type) {
        return true;
      }
      const std::string& base = it->second->base;
      const std::size_t dot = base.rfind('.');
      it = base.empty()
               ? m_ClassesByName.end()
               : m_ClassesByName.find(dot == std::string::npos ? base : base.substr(dot + 1));
    }
    return false;
  }

  morna_test::LogCapture m_Log;
  engine::LuaEnv m_Env;  // outlives the contexts' teardown
  engine::Context m_Context;
  host::HostContext m_HostContext;
  std::vector<engine::ClassInfo> m_Classes;
  std::map<std::string, const engine::ClassInfo*> m_ClassesByName;
  std::map<std::string, bool> m_Enums;
};

TEST_F(StubTruthTest, StubTypesMatchWhatCallsReturn) {
  host::BindExposedClasses(m_Env);
  m_Classes = m_Env.bindings().classes();
  for (const auto& c : m_Classes) {
    m_ClassesByName[c.name] = &c;
    if (c.isEnum) {
      m_Enums[c.qualifiedName()] = true;
    }
  }
  std::string stubs;
  for (const auto& [file, text] : ApiLuaStubs(m_Classes)) {
    // Each file is Lua a script could load.
    m_Env.SetGlobal("stubText", text);
    EXPECT_EQ(m_Env.DoString<std::string>("local f, e = load(stubText) return e or ''"), "")
        << file;
    stubs += text;
  }
  for (const Member& m : kMembers) {
    const std::string declared = StubTypeOf(stubs, m.stub);
    ASSERT_FALSE(declared.empty()) << m.stub << " is missing from the stubs";
    const std::string kind = Kind(m.call);
    EXPECT_TRUE(Fits(kind, declared))
        << m.stub << ": the stub says " << declared << ", the call gave " << kind;
  }
}

// The stubs as `morna api --lua-stubs` writes them check clean with luacheck (when it is
// installed: tools/install-deps brings it).
TEST(StubLintTest, StubsCheckCleanWithLuacheck) {
  if (std::system("command -v luacheck >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "luacheck is not installed";
  }
  morna_test::ScratchDir scratch;
  const std::string dir = (scratch / "stubs").string();
  const std::string morna = std::string(MORNA_BINARY_DIR) + "/morna";
  ASSERT_EQ(std::system((morna + " api --lua-stubs '" + dir + "' >/dev/null").c_str()), 0);
  EXPECT_EQ(std::system(("luacheck --no-color -q '" + dir + "'").c_str()), 0);
}

}  // namespace
}  // namespace app
