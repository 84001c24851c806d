/*
 * Binds a small class to a Lua environment and checks the three API listings made from its binding
 * data: plain text, Markdown and Lua stubs. GadgetApi does the binding and returns the class
 * descriptions, which each test hands to the generators. The checks look for expected fragments,
 * so they do not fix the order of members or the layout around them.
 */
#include "app/api_docs.h"

#include <gtest/gtest.h>

#include "engine/lua/class.h"
#include "engine/lua/env.h"
#include "engine/lua/out.h"

namespace app {
namespace {

struct Gadget {
  int size = 0;
  int Grow(int by) { return size += by; }
  // Bound below as a second "Grow", so the listings have an overload to show under one Lua name.
  int Grow2(int a, int b) { return size += a + b; }
  // The Out parameter is not an argument in Lua. It becomes an extra result after the return
  // value, so Probe takes x alone and is listed as returning boolean, number.
  static bool Probe(double x, engine::Out<double> half) {
    *half = x / 2;
    return true;
  }
};

std::vector<engine::ClassInfo> GadgetApi(engine::LuaEnv& env) {
  engine::Class<Gadget>(env, "demo", "Gadget")
      .Constructor<>()
      .Field<&Gadget::size>("size")
      .Method<&Gadget::Grow>("Grow", {"by"})
      .Method<&Gadget::Grow2>("Grow", {"a", "b"})
      .Static<&Gadget::Probe>("Probe", {"x"})
      .Constant("LIMIT", 9);
  return env.bindings().classes();
}

TEST(ApiDocsTest, TextAndMarkdownNameEveryMemberAsScriptsWriteIt) {
  engine::LuaEnv env;
  const auto classes = GadgetApi(env);
  const std::string text = ApiText(classes);
  for (const char* expected :
       {"demo.Gadget\n", "demo.Gadget.new()", "obj.size", "obj:Grow(by: integer)",
        "obj:Grow(a: integer, b: integer)", "demo.Gadget.Probe(x: number)", "-> boolean, number",
        "demo.Gadget.LIMIT"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  }
  const std::string markdown = ApiMarkdown(classes);
  EXPECT_NE(markdown.find("## demo.Gadget"), std::string::npos);
  EXPECT_NE(markdown.find("| `obj:Grow(by: integer)` | method | -> integer |"), std::string::npos)
      << markdown;
}

TEST(ApiDocsTest, LuaStubsAnnotateFieldsParamsResultsAndOverloads) {
  engine::LuaEnv env;
  const auto stubs = ApiLuaStubs(GadgetApi(env));
  // The one bound class is in namespace "demo", which gives the stub file its name.
  ASSERT_EQ(stubs.size(), 1u);
  EXPECT_EQ(stubs[0].first, "demo.lua");
  const std::string& lua = stubs[0].second;
  for (const char* expected :
       {"---@meta", "---@class demo.Gadget", "---@field size integer", "---@param by integer",
        "---@return integer",
        "---@overload fun(self: demo.Gadget, a: integer, b: integer): integer",
        "function demo.Gadget:Grow(by) end",
        "---@return boolean\n---@return number\nfunction "
        "demo.Gadget.Probe(x) end",
        "function demo.Gadget.new() end"}) {
    EXPECT_NE(lua.find(expected), std::string::npos) << expected << "\n" << lua;
  }
  // The stubs are valid Lua: loading them defines the class table.
  engine::LuaEnv check;
  EXPECT_NO_THROW(check.DoString(lua, "stubs"));
}

}  // namespace
}  // namespace app
