// Two environments in one process bind the same C++ types under different names. Everything a
// registration names (classes, enumerations, functions, property getters) belongs to the
// environment that made it: neither sees the other's names, in scripts, errors or docs.
#include <gtest/gtest.h>

#include <string>

#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::LuaErrorOf;

enum class Mode { Idle = 0, Run = 7 };

struct Gadget {
  double x = 1;
  double y = 2;
  double Scale(double by) const { return x * by; }
  double getX() const { return x; }
  void setX(double v) { x = v; }
  double getY() const { return y; }
  static double Measure(const Gadget& g, Mode m) { return g.x + static_cast<double>(m); }
};

struct OnlyFirst {};

// The first environment: engine.Widget with Fire and x, an enum engine.ModeA, a class of its
// own. The second: a global Gadget with Scale, y then x (so its getter ids differ), ModeB.
void BindFirst(LuaEnv& env) {
  Class<Gadget>(env, "engine", "Widget")
      .Constructor<>()
      .Method<&Gadget::Scale>("Fire", {"by"})
      .Property<&Gadget::getX, &Gadget::setX>("x")
      .Static<&Gadget::Measure>("Measure", {"gadget", "mode"});
  Enum<Mode>(env, "engine", "ModeA").Value("Idle", Mode::Idle).Value("Run", Mode::Run);
  Class<OnlyFirst>(env, "OnlyFirst").Constructor<>();
}

void BindSecond(LuaEnv& env) {
  Class<Gadget>(env, "Gadget")
      .Constructor<>()
      .Method<&Gadget::Scale>("Scale", {"by"})
      .Property<&Gadget::getY>("y")
      .Property<&Gadget::getX, &Gadget::setX>("x")
      .Static<&Gadget::Measure>("Measure", {"gadget", "mode"});
  Enum<Mode>(env, "ModeB").Value("Running", Mode::Run);
}

class EnvIsolationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BindFirst(first);
    BindSecond(second);  // registered last, so leftovers of a shared name table would show here
  }
  LuaEnv first;
  LuaEnv second;
};

TEST_F(EnvIsolationTest, ScriptsSeeOnlyTheirOwnNames) {
  struct Case {
    const char* source;
    const char* inFirst;
    const char* inSecond;
  };
  const Case cases[] = {
      {"return engine.Widget ~= nil", "true", "false"},
      {"return Gadget ~= nil", "false", "true"},
      {"return OnlyFirst ~= nil", "true", "false"},
      {"return engine.ModeA ~= nil and engine.ModeA.Run == 7", "true", "false"},
      {"return ModeB ~= nil and ModeB.Running == 7", "false", "true"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(first.DoString<bool>(c.source) ? "true" : "false", std::string(c.inFirst))
        << c.source;
    EXPECT_EQ(second.DoString<bool>(c.source) ? "true" : "false", std::string(c.inSecond))
        << c.source;
  }
}

TEST_F(EnvIsolationTest, PropertiesReadThroughTheirOwnGetters) {
  EXPECT_EQ(first.DoString<double>("local w = engine.Widget.new(); w.x = 5; return w.x"), 5);
  EXPECT_EQ(second.DoString<double>("local g = Gadget.new(); g.x = 3; return g.x + g.y * 10"), 23);
  EXPECT_EQ(first.DoString<double>("return engine.Widget.new():Fire(4)"), 4);
}

TEST_F(EnvIsolationTest, ErrorsNameThingsAsTheirEnvironmentDoes) {
  EXPECT_NE(LuaErrorOf(first, "engine.Widget.new():Fire('x')").find("bad argument #1 to 'Fire'"),
            std::string::npos);
  EXPECT_NE(LuaErrorOf(second, "Gadget.new():Scale('x')").find("bad argument #1 to 'Scale'"),
            std::string::npos);
  EXPECT_NE(LuaErrorOf(first, "engine.Widget.Measure(1, 0)").find("Widget expected, got number"),
            std::string::npos);
  EXPECT_NE(LuaErrorOf(second, "Gadget.Measure(OnlyFirst, 0)").find("Gadget expected, got nil"),
            std::string::npos);
  EXPECT_EQ(first.DoString<std::string>("return tostring(engine.Widget.new()):match('^%a+')"),
            "Widget");
  EXPECT_EQ(second.DoString<std::string>("return tostring(Gadget.new()):match('^%a+')"), "Gadget");
}

TEST_F(EnvIsolationTest, DocsNameTypesAsTheirEnvironmentDoes) {
  const ClassInfo* widget = first.bindings().Find("engine.Widget");
  const ClassInfo* gadget = second.bindings().Find("Gadget");
  ASSERT_NE(widget, nullptr);
  ASSERT_NE(gadget, nullptr);
  EXPECT_EQ(first.bindings().Find("Gadget"), nullptr);
  EXPECT_EQ(second.bindings().Find("engine.Widget"), nullptr);

  auto measureParams = [](const ClassInfo& c) {
    auto found = c.FindMembers("Measure");
    EXPECT_EQ(found.size(), 1u);
    std::string types;
    for (const ParamInfo& p : found.front()->params) {
      types += p.type + ";";
    }
    return types;
  };
  EXPECT_EQ(measureParams(*widget), "engine.Widget;engine.ModeA;");
  EXPECT_EQ(measureParams(*gadget), "Gadget;ModeB;");
}

}  // namespace
}  // namespace engine
