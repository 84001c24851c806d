// The math value types as scripts see them under `engine`.
#include <gtest/gtest.h>

#include <string>

#include "engine/lua/binding.h"
#include "engine/math/lua_math.h"
#include "engine/math/math.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ExpectBalanced;
using testing::LuaErrorOf;

// GoogleTest builds a new fixture object for each test, so each one gets its own environment and
// the globals set by one test cannot reach another. The short aliases defined in SetUp keep the
// script expressions readable.
class MathBindingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterMathBindings(env);
    env.DoString(
        "V2, V3, V4 = engine.Vector2, engine.Vector3, engine.Vector4\n"
        "Q, C, R = engine.Quaternion, engine.Color, engine.Rect");
  }
  // Wrapping the expression in tostring lets numbers, booleans, nil and bound values all be
  // compared as text. The argument must be a single expression, so a case that needs statements
  // wraps them in a function called on the spot.
  std::string Eval(const std::string& expression) {
    return env.DoString<std::string>("return tostring(" + expression + ")");
  }
  LuaEnv env;
};

TEST_F(MathBindingsTest, ExpressionsReadLikeTheEngine) {
  struct Case {
    const char* expression;
    const char* expected;
  };
  // Numbers read from fields print as Lua floats, hence "2.0" and not "2". In 2 * V3 the left
  // operand is a plain number, so Lua takes the metamethod from the right one. Adding colours adds
  // alpha as well, so red plus green has alpha 1 + 1 = 2. Lerp with a factor of 2 stops at the end
  // point, and the point (11, 5) is outside a rectangle that is 10 wide.
  const Case cases[] = {
      // construction, fields, __tostring
      {"V3.new(1, 2, 3)", "(1.00, 2.00, 3.00)"},
      {"V3.new(1, 2)", "(1.00, 2.00, 0.00)"},
      {"V3.new()", "(0.00, 0.00, 0.00)"},
      {"V3.new(1, 2, 3).y", "2.0"},
      {"V2.new(3, 4).magnitude", "5.0"},
      {"V4.new(1, 2, 3, 4).w", "4.0"},
      {"C.new(1, 0, 0).a", "1.0"},
      {"C.new(0, 0, 1, 0.5)", "RGBA(0.000, 0.000, 1.000, 0.500)"},
      // operators
      {"V3.new(1, 2, 3) + V3.new(1, 1, 1)", "(2.00, 3.00, 4.00)"},
      {"V3.new(1, 2, 3) - V3.one", "(0.00, 1.00, 2.00)"},
      {"V3.new(1, 2, 3) * 2", "(2.00, 4.00, 6.00)"},
      {"2 * V3.new(1, 2, 3)", "(2.00, 4.00, 6.00)"},
      {"V3.new(2, 4, 6) / 2", "(1.00, 2.00, 3.00)"},
      {"-V3.new(1, 2, 3)", "(-1.00, -2.00, -3.00)"},
      {"V3.new(1, 2, 3) == V3.new(1, 2, 3)", "true"},
      {"V3.new(1, 2, 3) == V3.new(1, 2, 4)", "false"},
      {"V2.new(1, 2) + V2.new(3, 4)", "(4.00, 6.00)"},
      {"C.red + C.green == C.new(1, 1, 0, 2)", "true"},
      {"C.white * 0.5 == C.new(0.5, 0.5, 0.5, 0.5)", "true"},
      // helpers
      {"V3.Dot(V3.new(1, 2, 3), V3.new(4, 5, 6))", "32.0"},
      {"V3.Cross(V3.right, V3.up)", "(0.00, 0.00, 1.00)"},
      {"V3.Distance(V3.zero, V3.new(0, 3, 4))", "5.0"},
      {"V3.Lerp(V3.zero, V3.new(10, 0, 0), 0.5)", "(5.00, 0.00, 0.00)"},
      {"V3.Lerp(V3.zero, V3.new(10, 0, 0), 2)", "(10.00, 0.00, 0.00)"},
      {"V3.new(0, 0, 5).normalized", "(0.00, 0.00, 1.00)"},
      {"(function() local v = V3.new(3, 0, 0); v:Normalize(); return v end)()",
       "(1.00, 0.00, 0.00)"},
      {"V3.forward", "(0.00, 0.00, 1.00)"},
      {"V3.Distance(Q.Euler(0, 90, 0) * V3.forward, V3.right) < 1e-5", "true"},
      {"Q.identity * V3.new(1, 2, 3)", "(1.00, 2.00, 3.00)"},
      {"Q.Euler(V3.new(0, 90, 0)) == Q.Euler(0, 90, 0)", "true"},
      {"R.new(0, 0, 10, 20):Contains(V2.new(5, 5))", "true"},
      {"R.new(0, 0, 10, 20):Contains(V2.new(11, 5))", "false"},
      {"R.new(0, 0, 10, 20).center", "(5.00, 10.00)"},
      {"R.new(V2.new(1, 2), V2.new(3, 4)).xMax", "4.0"},
      {"R.MinMax(1, 1, 3, 4).height", "3.0"},
      {"C.new(1, 0, 0, 1):ToHex()", "FF0000FF"},
      {"C.FromHex('00FF00FF') == C.green", "true"},
      {"C.FromHex('nonsense')", "nil"},
  };
  for (const Case& c : cases) {
    // The cases share one assertion, so the trace is what names the failing expression.
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(Eval(c.expression), c.expected);
  }
  ExpectBalanced(env);
}

TEST_F(MathBindingsTest, ValuesAreCopiesAndWritable) {
  // Assigning b = a copies a reference to the same Lua value, while c is built from the separate
  // components and is therefore independent. Writing c.x leaves a.x at 1.
  env.DoString("a = V3.new(1, 2, 3); b = a; c = V3.new(a.x, a.y, a.z); c.x = 9");
  EXPECT_EQ(Eval("a.x"), "1.0");
  env.DoString("b.x = 5");  // the same Lua value: a and b are one value
  EXPECT_EQ(Eval("a.x"), "5.0");
  env.DoString("z = V3.zero; z.x = 7");  // a static property hands out a fresh copy
  EXPECT_EQ(Eval("V3.zero"), "(0.00, 0.00, 0.00)");
  // Setting the centre moves the rectangle and keeps its size: with width and height 2, a centre
  // of 5 puts the position at 5 - 2 / 2 = 4 on both axes.
  env.DoString("r = R.new(0, 0, 2, 2); r.center = V2.new(5, 5)");
  EXPECT_EQ(Eval("r.position"), "(4.00, 4.00)");
  env.DoString("q = Q.identity; q.eulerAngles = V3.new(0, 90, 0)");
  // The angle goes through a quaternion and back in floating point, so it is compared with a
  // tolerance.
  EXPECT_NEAR(env.DoString<double>("return q.eulerAngles.y"), 90.0, 1e-3);
  // C++ reads the values back.
  Vector3 a = env.Global<LuaRef>("a").As<Vector3>();
  // The x of 5 was written through b, which shares its value with a.
  EXPECT_EQ(a, Vector3(5, 2, 3));
  env.SetGlobal("fromCpp", Color::Yellow());
  // The expected text comes from the C++ ToString, which ties the script's tostring to the same
  // format.
  EXPECT_EQ(Eval("fromCpp"), Color::Yellow().ToString());
}

TEST_F(MathBindingsTest, OutResultsAndErrors) {
  // ToAngleAxis hands its two outputs to the script as two Lua results, the angle in degrees and
  // then the axis.
  env.DoString("angle, axis = Q.AngleAxis(90, V3.up):ToAngleAxis()");
  EXPECT_NEAR(env.DoString<double>("return angle"), 90.0, 1e-3);
  EXPECT_NEAR(env.DoString<double>("return axis.y"), 1.0, 1e-5);
  // When no overload fits, the message lists the candidates instead of blaming one argument. It
  // uses the class name Vector3, not the alias V3 through which the script made the call.
  EXPECT_EQ(
      LuaErrorOf(env, "V3.new('a')"),
      "chunk:1: no overload of 'Vector3.new' takes (string); candidates:\n"
      "\tVector3.new()\n\tVector3.new(number, number)\n\tVector3.new(number, number, number)");
  // Here the error can name the exact argument and both types. Vector2 is not widened to Vector3.
  EXPECT_EQ(LuaErrorOf(env, "V3.Dot(V3.zero, V2.zero)"),
            "chunk:1: bad argument #2 to 'Dot' (Vector3 expected, got Vector2)");
  // The return is needed because a bare expression is not a statement in Lua and would fail to
  // parse. The right operand is argument 2 of the metamethod.
  EXPECT_EQ(LuaErrorOf(env, "return V3.zero + 1"),
            "chunk:1: bad argument #2 to '__add' (Vector3 expected, got number)");
  // Writing an unknown field raises an error, so a misspelt property in a script does not pass
  // unnoticed.
  EXPECT_EQ(LuaErrorOf(env, "V3.zero.w = 1"), "chunk:1: Vector3 has no property 'w'");
  ExpectBalanced(env);
}

TEST_F(MathBindingsTest, RegistryListsTheMathTypes) {
  for (const char* name : {"engine.Vector2", "engine.Vector3", "engine.Vector4",
                           "engine.Quaternion", "engine.Color", "engine.Rect"}) {
    SCOPED_TRACE(name);
    const ClassInfo* info = env.bindings().Find(name);
    // ASSERT leaves the test here, because the lines below dereference info.
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->valueType);
    EXPECT_FALSE(info->FindMembers("new").empty());
  }
  // The registry is searched by the full name with its namespace, and class types in member
  // signatures use the same form.
  const ClassInfo* v3 = env.bindings().Find("engine.Vector3");
  const MemberInfo* lerp = v3->FindMembers("Lerp").at(0);
  EXPECT_EQ(lerp->params.size(), 3u);
  EXPECT_EQ(lerp->params[0].name, "a");
  EXPECT_EQ(lerp->params[0].type, "engine.Vector3");
  EXPECT_EQ(lerp->returnType, "engine.Vector3");
  const MemberInfo* fromHex = env.bindings().Find("engine.Color")->FindMembers("FromHex").at(0);
  // The question mark records that the result may be nil, which is what the script gets for text
  // that is not a colour, as in the 'nonsense' case above.
  EXPECT_EQ(fromHex->returnType, "engine.Color?");
}

}  // namespace
}  // namespace engine
