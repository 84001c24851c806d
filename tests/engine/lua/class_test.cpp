// Class registration: every member kind, inheritance, overloads, out parameters, identity and
// the binding registry.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ExpectBalanced;
using testing::LuaErrorOf;

// Binds small C++ classes to Lua, runs chunks against them, and checks results, exact error texts
// and what the binding registry recorded. Vec is bound as a value class, which Lua copies, and
// Counter as an object class with members of many kinds; Animal and Dog cover inheritance. The
// fixture binds Vec and Counter into a new environment for each test, and a test adds members by
// opening the same class again. Counter's static members are plain C++ statics, so their values
// carry over from one environment to the next.
struct Vec {
  float x = 0;
  float y = 0;
  Vec() = default;
  Vec(float x_, float y_) : x(x_), y(y_) {}
  float Length2() const { return x * x + y * y; }
};

void Scale(Vec& v, float k) {  // a free function bound as a method
  v.x *= k;
  v.y *= k;
}
// Bound as __add: both operands arrive as parameters and the sum is a new Vec, so neither operand
// changes.
Vec Add(const Vec& a, const Vec& b) {
  return {a.x + b.x, a.y + b.y};
}
// Bound as __eq. Without it Lua would compare two Vec values by identity, and two separately made
// ones would never be equal.
bool VecEq(const Vec& a, const Vec& b) {
  return a.x == b.x && a.y == b.y;
}

// Scripts see the plain numbers, so Square reads as 2.
enum class Shape { Round = 1, Square = 2 };

}  // namespace
}  // namespace engine

// Stands at global scope and spells out the namespace. The strings are the names under which
// scripts find the values, as in Counter.Shape.Round.
MORNA_ENUM_NAMES(engine::Shape, {engine::Shape::Round, "Round"}, {engine::Shape::Square, "Square"});

namespace engine {
namespace {

class Counter {
 public:
  // Counts constructions and is never lowered by destruction. The implicit copy constructor does
  // not pass through here, so copies are not counted.
  explicit Counter(int start) : m_Value(start) { ++s_Created; }
  void Add(int n) { m_Value += n; }
  int value() const { return m_Value; }
  void setValue(int v) { m_Value = v; }
  // Bound without a setter, which makes the property read-only in Lua.
  int doubled() const { return m_Value * 2; }
  // Returns a reference, but as Vec is a value class a script gets its own copy.
  const Vec& origin() const { return m_Origin; }

  std::string label = "none";
  // Being const is enough to make the bound field read-only; the binding says nothing more about
  // it.
  const int id = 7;
  Shape shape = Shape::Round;

  // Shared by every Counter in the process, so a test that checks it sets it to zero first.
  static int s_Created;
  // Reached from Lua by two routes, the property "limit" and the field "LIMIT_FIELD", so a write
  // through one shows in the other.
  static int s_Limit;
  static int Created() { return s_Created; }
  static int limit() { return s_Limit; }
  static void setLimit(int v) { s_Limit = v; }

 private:
  int m_Value;
  Vec m_Origin{1, 2};
};
int Counter::s_Created = 0;
int Counter::s_Limit = 10;

class Animal {
 public:
  // Having virtual functions makes Animal polymorphic. Otherwise a Dog behind an Animal pointer
  // could not be told from a plain Animal at run time.
  virtual ~Animal() = default;
  virtual std::string Sound() const { return "..."; }
  // Calls Sound virtually, so Describe on a Dog says "woof" although Describe is bound on Animal
  // only.
  std::string Describe() const { return name + " says " + Sound(); }
  static std::string Kingdom() { return "animalia"; }
  std::string name = "animal";
};
class Dog : public Animal {
 public:
  std::string Sound() const override { return "woof"; }
  std::string Fetch() const { return name + " fetches"; }
};

// The static type is Animal but the object is a Dog, so a script can call Fetch on the result only
// if the binding looks at the real class.
std::shared_ptr<Animal> MakeDogAsAnimal() {
  auto d = std::make_shared<Dog>();
  d->name = "rex";
  return d;
}
std::string Greet(const Animal& a) {
  return "hello " + a.name;
}

// Overloads by type and by count.
std::string Place(const std::string& what, const Vec& at) {
  // The cast drops the fraction, so a Vec with x = 3 gives "@vec(3)" without decimals.
  return what + "@vec(" + std::to_string(static_cast<int>(at.x)) + ")";
}
// The C++ functions have different names, so each can be given as a template argument without a
// cast. They become overloads only by sharing the Lua name "Place".
std::string PlaceOn(const std::string& what, const Counter& c) {
  return what + "@counter(" + std::to_string(c.value()) + ")";
}
std::string PlaceHere(const std::string& what) {
  return what + "@here";
}

// The Out parameters are not arguments on the Lua side: a script passes a and b and gets the
// quotient and remainder as extra results after the bool.
bool TryDivide(int a, int b, Out<int> quotient, Out<int> remainder) {
  if (b == 0) {
    // Returns before either Out is assigned, yet the script still receives three results.
    return false;
  }
  quotient = a / b;
  remainder = a % b;
  return true;
}

// A free function rather than part of the fixture, so that a test can first change its
// environment, for instance stop the recording, and then make the same bindings.
void BindVecAndCounter(LuaEnv& env) {
  Class<Vec>(env, "engine", "Vec")
      .Value()
      .Constructor<>()
      .Constructor<float, float>({"x", "y"})
      .Field<&Vec::x>("x")
      .Field<&Vec::y>("y")
      .Method<&Vec::Length2>("Length2")
      .Method<&Scale>("Scale", {"k"})
      .Meta<&Add>("__add")
      .Meta<&VecEq>("__eq");
  // Kept in a variable because the enum is attached to the same class after the chain ends.
  auto counter = Class<Counter>(env, "Counter");
  counter.Constructor<int>({"start"})
      .Method<&Counter::Add>("Add", {"n"})
      .Property<&Counter::value, &Counter::setValue>("value")
      .Property<&Counter::doubled>("doubled")
      .Property<&Counter::origin>("origin")
      .Field<&Counter::label>("label")
      .Field<&Counter::id>("id")
      .Field<&Counter::shape>("shape")
      .Static<&Counter::Created>("Created")
      .StaticProperty<&Counter::limit, &Counter::setLimit>("limit")
      .StaticProperty<&Counter::Created>("created")
      .StaticField<&Counter::s_Limit>("LIMIT_FIELD")
      .Constant("MAX", 99)
      .Constant("TITLE", std::string("counter \"one\""));
  // Puts the values in a table inside the class, reached as Counter.Shape. The field "shape" is
  // bound before this, and the registry still names its type "Counter.Shape".
  BindEnumNames<Shape>(counter, "Shape");
}

class ClassTest : public ::testing::Test {
 protected:
  // A new environment for each test, so classes and overloads that one test adds do not reach
  // another.
  void SetUp() override { BindVecAndCounter(env); }

  LuaEnv env;
};

// Called with the registry recording and again with it stopped, so both kinds of run are held to
// the same results.
void ExpectEveryMemberKindWorks(LuaEnv& env) {
  struct Case {
    // Must be a single expression, because it is placed inside tostring(...). Cases that need
    // statements wrap them in a function that is called on the spot.
    const char* expression;
    const char* expected;
  };
  // The expected text also tells integers from floats: an int prints as "5", while a Vec
  // component, a float in C++, prints as "4.0".
  const Case cases[] = {
      {"Counter.new(5).value", "5"},
      {"(function() local c = Counter.new(1); c:Add(4); return c.value end)()", "5"},
      {"(function() local c = Counter.new(1); c.value = 9; return c.doubled end)()", "18"},
      {"Counter.new(1).label", "none"},
      {"(function() local c = Counter.new(1); c.label = 'x'; return c.label end)()", "x"},
      {"Counter.new(1).id", "7"},
      {"Counter.new(1).shape == Counter.Shape.Round", "true"},
      {"Counter.Shape.Square", "2"},
      {"Counter.MAX", "99"},
      {"Counter.TITLE", "counter \"one\""},
      {"(function() Counter.limit = 3; return Counter.limit end)()", "3"},
      {"(function() Counter.LIMIT_FIELD = 4; return Counter.limit end)()", "4"},
      {"Counter.new(1).missing", "nil"},
      {"type(Counter.new(1).Add)", "function"},
      {"engine.Vec.new(3, 4):Length2()", "25.0"},
      {"(function() local v = engine.Vec.new(1, 2); v:Scale(3); return v.y end)()", "6.0"},
      {"(engine.Vec.new(1, 2) + engine.Vec.new(3, 4)).x", "4.0"},
      {"engine.Vec.new(1, 2) == engine.Vec.new(1, 2)", "true"},
      {"engine.Vec.new().x", "0.0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(env.DoString<std::string>(std::string("return tostring(") + c.expression + ")"),
              c.expected);
  }
  // The cases above have already built counters, so the count restarts here to make the expected 2
  // exact.
  Counter::s_Created = 0;
  env.DoString("Counter.new(1); Counter.new(2)");
  EXPECT_EQ(env.DoString<int>("return Counter.Created()"), 2);
  EXPECT_EQ(env.DoString<int>("return Counter.created"), 2);
  ExpectBalanced(env);
}

TEST_F(ClassTest, MembersOfEveryKind) {
  ExpectEveryMemberKindWorks(env);
}

// A game run keeps no docs: the bindings behave the same and the registry stays empty.
TEST(ClassWithoutDocsTest, MembersWorkWhenTheRegistryKeepsNothing) {
  LuaEnv env;
  // Must come before the bindings, as this test is about classes that are bound while nothing is
  // recorded.
  env.bindings().StopRecording();
  BindVecAndCounter(env);
  Class<Animal>(env, "Animal").Method<&Animal::Sound>("Sound");
  Class<Dog>(env, "Dog").Base<Animal>().Method<&Dog::Fetch>("Fetch");
  Enum<Shape>(env, "EShape").Value("Round", Shape::Round);
  ExpectEveryMemberKindWorks(env);
  // The enum's table in Lua does not depend on the registry.
  EXPECT_EQ(env.DoString<int>("return EShape.Round"), 1);
  EXPECT_TRUE(env.bindings().classes().empty());
}

TEST_F(ClassTest, WritesThatCannotHappenAreErrors) {
  struct Case {
    const char* code;
    const char* message;
  };
  // Argument numbers leave out self, so in Counter.new(1):Add('x') the string is argument #1.
  // Called with a dot, Add(5, 1) takes 5 as self, and the message speaks of a bad self instead.
  const Case cases[] = {
      {"Counter.new(1).doubled = 3", "chunk:1: property 'doubled' of Counter is read-only"},
      {"Counter.new(1).id = 3", "chunk:1: property 'id' of Counter is read-only"},
      {"Counter.new(1).nope = 3", "chunk:1: Counter has no property 'nope'"},
      {"Counter.new(1).Add = 3", "chunk:1: cannot assign to method 'Add' of Counter"},
      {"Counter.created = 3", "chunk:1: static property 'created' is read-only"},
      {"Counter.new(1).value = 'x'",
       "chunk:1: bad value for property 'value' (number expected, got string)"},
      {"Counter.new(1):Add('x')",
       "chunk:1: bad argument #1 to 'Add' (number expected, got string)"},
      {"Counter.new(1).Add(5, 1)",
       "chunk:1: calling 'Add' on bad self (Counter expected, got number)"},
      {"Counter.new(1).Add(engine.Vec.new(), 1)",
       "chunk:1: calling 'Add' on bad self (Counter expected, got Vec)"},
      {"Counter.new()",
       "chunk:1: bad argument #1 to 'Counter.new' (number expected, got no value)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Compares the whole text, including the "chunk:1:" prefix that gives the script position.
    EXPECT_EQ(LuaErrorOf(env, c.code), c.message);
  }
  // A script may still add its own fields to a class table.
  env.DoString("function Counter.helper() return 'mine' end");
  EXPECT_EQ(env.DoString<std::string>("return Counter.helper()"), "mine");
  ExpectBalanced(env);
}

TEST_F(ClassTest, ValueClassesAreCopiedAndReferencesAreNot) {
  // A value returned by reference comes back as a copy: changing it leaves the source alone.
  env.DoString("c = Counter.new(1); o = c.origin; o.x = 50");
  // Only the copy in o was set to 50; the counter still holds the 1 it was built with.
  EXPECT_EQ(env.DoString<double>("return c.origin.x"), 1.0);
  // A value passed to a `Vec&` parameter is the Lua value itself.
  env.DoString("v = engine.Vec.new(1, 1); v:Scale(2)");
  EXPECT_EQ(env.DoString<double>("return v.x"), 2.0);
  // C++ reads copies out.
  Vec read = env.Global<LuaRef>("v").As<Vec>();
  // As<Vec> gives a separate C++ object holding the scaled value, 1 * 2 = 2.
  EXPECT_EQ(read.x, 2.0f);
}

TEST_F(ClassTest, DerivedObjectsStandInForTheirBase) {
  // Dog is registered before its base: lookups still reach Animal's members.
  Class<Dog>(env, "Dog").Base<Animal>().Constructor<>().Method<&Dog::Fetch>("Fetch");
  // Opened after Dog, which has already named it as its base, so the link has to work whichever of
  // the two comes first.
  Class<Animal>(env, "Animal")
      .Method<&Animal::Describe>("Describe")
      .Method<&Animal::Sound>("Sound")
      .Field<&Animal::name>("name")
      .Static<&Animal::Kingdom>("Kingdom")
      .Static<&MakeDogAsAnimal>("MakeDog")
      .Static<&Greet>("Greet");

  struct Case {
    const char* expression;
    const char* expected;
  };
  // The cases go both ways: a Dog is accepted where Animal is expected, and an Animal pointer to a
  // Dog still offers Dog's own methods.
  const Case cases[] = {
      {"Dog.new():Describe()", "animal says woof"},  // base method, virtual dispatch
      {"(function() local d = Dog.new(); d.name = 'fido'; return d:Fetch() end)()", "fido fetches"},
      {"Animal.Greet(Dog.new())", "hello animal"},  // derived accepted as the base
      {"Dog.Kingdom()", "animalia"},                // statics are inherited
      {"Animal.MakeDog():Fetch()", "rex fetches"},  // a base pointer comes back as its class
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(env.DoString<std::string>(std::string("return ") + c.expression), c.expected);
  }
  // Counter has no tie to Animal, so it is refused and the message names both classes.
  EXPECT_EQ(LuaErrorOf(env, "Animal.Greet(Counter.new(1))"),
            "chunk:1: bad argument #1 to 'Greet' (Animal expected, got Counter)");
  ExpectBalanced(env);
}

TEST_F(ClassTest, OverloadsChosenByCountAndType) {
  // Opening Counter again adds to the class the fixture bound; its earlier members stay.
  Class<Counter>(env, "Counter")
      .Static<&Place>("Place", {"what", "at"})
      .Static<&PlaceOn>("Place", {"what", "counter"})
      .Static<&PlaceHere>("Place", {"what"});
  EXPECT_EQ(env.DoString<std::string>("return Counter.Place('a', engine.Vec.new(3, 0))"),
            "a@vec(3)");
  EXPECT_EQ(env.DoString<std::string>("return Counter.Place('b', Counter.new(8))"), "b@counter(8)");
  EXPECT_EQ(env.DoString<std::string>("return Counter.Place('c')"), "c@here");
  // Two arguments rule out the one-parameter overload, and a number is neither a Vec nor a
  // Counter, so no candidate is left.
  std::string message = LuaErrorOf(env, "Counter.Place('d', 5)");
  EXPECT_NE(message.find("no overload of 'Place' takes (string, number)"), std::string::npos)
      << message;
  // The message also lists the candidates with their parameter types, using the Lua name and not
  // the C++ one.
  EXPECT_NE(message.find("Place(string, engine.Vec)"), std::string::npos) << message;
  EXPECT_NE(message.find("Place(string, Counter)"), std::string::npos) << message;

  // Registering the same function again does not make a second candidate.
  Class<Counter>(env, "Counter").Static<&PlaceHere>("Place");
  // Still the three from above, so binding a function a second time is harmless to overload
  // choice.
  EXPECT_EQ(env.bindings().Find("Counter")->FindMembers("Place").size(), 3u);
  ExpectBalanced(env);
}

TEST_F(ClassTest, OutParametersComeBackAfterTheResult) {
  // Names are given for the two inputs only, as the Out parameters take no argument.
  Class<Counter>(env, "Counter").Static<&TryDivide>("TryDivide", {"a", "b"});
  // 7 / 2 is 3 with remainder 1, so the joined text is "true", "3" and "1".
  EXPECT_EQ(env.DoString<std::string>(
                "local ok, q, r = Counter.TryDivide(7, 2); return tostring(ok)..q..r"),
            "true31");
  // Counts results rather than reading them: a failed division still gives the bool and both outs.
  EXPECT_EQ(env.DoString<int>("return select('#', Counter.TryDivide(7, 0))"), 3);
  const MemberInfo* info = env.bindings().Find("Counter")->FindMembers("TryDivide").at(0);
  // The registry keeps the two kinds apart: a and b are parameters, and the Outs are listed under
  // outResults.
  EXPECT_EQ(info->params.size(), 2u);
  EXPECT_EQ(info->outResults, (std::vector<std::string>{"integer", "integer"}));
}

TEST_F(ClassTest, SameObjectSameLuaValue) {
  auto shared = std::make_shared<Counter>(3);
  // A local object handed over by raw pointer, so Lua only borrows it, unlike the shared one.
  Counter plain(4);
  env.SetGlobal("a", shared);
  env.SetGlobal("b", shared);
  env.SetGlobal("p1", &plain);
  env.SetGlobal("p2", &plain);
  // rawequal skips any __eq, so this proves that both globals hold the very same Lua value.
  EXPECT_TRUE(env.DoString<bool>("return rawequal(a, b) and rawequal(p1, p2)"));
  EXPECT_TRUE(env.DoString<bool>("local t = {[a] = 1}; return t[b] == 1"));
  EXPECT_FALSE(env.DoString<bool>("return rawequal(a, p1)"));
  // The Lua value keeps a shared object alive, and lets it go once collected.
  EXPECT_EQ(shared.use_count(), 2);
  env.DoString("a = nil; b = nil");
  // Clearing the globals only makes the value unreachable; the owner goes when the collector has
  // run.
  env.CollectGarbage();
  EXPECT_EQ(shared.use_count(), 1);
  // Back in C++ the shared object is the same one, sharing ownership.
  env.SetGlobal("a", shared);
  EXPECT_EQ(env.Global<LuaRef>("a").As<std::shared_ptr<Counter>>(), shared);
  EXPECT_EQ(env.Global<LuaRef>("p1").As<Counter*>(), &plain);
  EXPECT_EQ(env.DoString<std::string>("return Counter.new(1).shape and 'ok'"), "ok");
  ExpectBalanced(env);
}

TEST_F(ClassTest, RegistryDescribesEveryBinding) {
  Class<Dog>(env, "Dog").Base<Animal>();
  Class<Animal>(env, "Animal").Method<&Animal::Sound>("Sound");
  const ClassInfo* counter = env.bindings().Find("Counter");
  ASSERT_NE(counter, nullptr);
  EXPECT_TRUE(counter->nameSpace.empty());

  // Expects exactly one member of that name and returns a copy of it. If there is none it returns
  // an empty MemberInfo, so the checks that follow fail instead of reading past the end.
  auto only = [&](const ClassInfo* c, std::string_view name) {
    auto found = c->FindMembers(name);
    EXPECT_EQ(found.size(), 1u) << name;
    return found.empty() ? MemberInfo{} : *found[0];
  };
  MemberInfo add = only(counter, "Add");
  EXPECT_EQ(add.kind, MemberKind::Method);
  ASSERT_EQ(add.params.size(), 1u);
  EXPECT_EQ(add.params[0].name, "n");
  EXPECT_EQ(add.params[0].type, "integer");
  // A function returning void is recorded with an empty return type, not with "nil".
  EXPECT_EQ(add.returnType, "");

  MemberInfo value = only(counter, "value");
  EXPECT_EQ(value.kind, MemberKind::Property);
  EXPECT_EQ(value.returnType, "integer");
  EXPECT_FALSE(value.readOnly);
  EXPECT_TRUE(only(counter, "doubled").readOnly);
  // Types are given by their full Lua name, with the namespace.
  EXPECT_EQ(only(counter, "origin").returnType, "engine.Vec");
  EXPECT_EQ(only(counter, "id").kind, MemberKind::Field);
  EXPECT_TRUE(only(counter, "id").readOnly);
  EXPECT_EQ(only(counter, "shape").returnType, "Counter.Shape");
  EXPECT_EQ(only(counter, "Created").kind, MemberKind::Static);
  EXPECT_EQ(only(counter, "limit").kind, MemberKind::StaticProperty);
  // A string constant is recorded as a quoted literal, with the inner quotes escaped.
  EXPECT_EQ(only(counter, "TITLE").value, "\"counter \\\"one\\\"\"");
  EXPECT_EQ(only(counter, "MAX").returnType, "integer");
  MemberInfo shape = only(counter, "Shape");
  EXPECT_EQ(shape.kind, MemberKind::Enum);
  EXPECT_EQ(shape.enumValues.size(), 2u);
  MemberInfo ctor = only(counter, "new");
  EXPECT_EQ(ctor.kind, MemberKind::Constructor);
  EXPECT_EQ(ctor.returnType, "Counter");

  const ClassInfo* vec = env.bindings().Find("engine.Vec");
  ASSERT_NE(vec, nullptr);
  EXPECT_TRUE(vec->valueType);
  // Constructors are recorded under "new", one entry for each overload.
  EXPECT_EQ(vec->FindMembers("new").size(), 2u);
  // A C++ float is documented as "number", while an int is "integer".
  EXPECT_EQ(only(vec, "Scale").params.at(0).type, "number");
  EXPECT_EQ(only(vec, "__add").kind, MemberKind::Metamethod);

  EXPECT_EQ(env.bindings().Find("Dog")->base, "Animal");
  // Stopping drops what was recorded.
  env.bindings().StopRecording();
  // The ClassInfo pointers taken earlier in this test must not be used from here on, as their
  // records have been dropped.
  EXPECT_TRUE(env.bindings().classes().empty());
}

TEST_F(ClassTest, StandaloneEnums) {
  Enum<Shape>(env, "EShape").Value("Round", Shape::Round).Value("Square", Shape::Square);
  EXPECT_EQ(env.DoString<int>("return EShape.Square"), 2);
  const ClassInfo* info = env.bindings().Find("EShape");
  ASSERT_NE(info, nullptr);
  EXPECT_TRUE(info->isEnum);
  ASSERT_EQ(info->members.size(), 2u);
  // Enum values are members in the order they were added, and each value is kept as text.
  EXPECT_EQ(info->members[1].value, "2");
  // Fields of the enum type are documented under the enum's name.
  EXPECT_EQ(env.bindings().Find("Counter")->FindMembers("shape")[0]->returnType, "EShape");
}

// Deliberately never bound, so any attempt to pass it to Lua has to fail.
struct Stranger {};
Stranger* GetStranger() {
  // Static, so the returned pointer stays valid after the call.
  static Stranger s;
  return &s;
}

TEST_F(ClassTest, UnregisteredClassesAreAnErrorNotACrash) {
  // From C++ it is a programming error; from a script, a script error.
  EXPECT_THROW(env.SetGlobal("s", GetStranger()), std::logic_error);
  // Binding a function that returns an unknown class is accepted; the error comes only when a
  // script calls it.
  Class<Counter>(env, "Counter").Static<&GetStranger>("GetStranger");
  std::string message = LuaErrorOf(env, "Counter.GetStranger()");
  EXPECT_NE(message.find("Stranger is not registered with this Lua environment"), std::string::npos)
      << message;
  ExpectBalanced(env);
}

}  // namespace
}  // namespace engine
