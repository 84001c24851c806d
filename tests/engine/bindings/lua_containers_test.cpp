// engine.StringMap and engine.IntList, and what host operations receive for them.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/bindings/script_containers.h"
#include "tests/engine/bindings/bindings_fixture.h"

namespace engine::testing {
namespace {

// Stand-ins for host operations that take headers and integer arrays.
struct Probe {};

// Writes entries in the map's own iteration order, so one expected string fixes both content and
// order. An empty map gives an empty string.
std::string JoinMap(const OrderedStringMap& headers) {
  std::string out;
  for (const auto& [key, value] : headers) {
    out += key + "=" + value + ";";
  }
  return out;
}
// Takes a plain list of pairs, so the binding has to convert the Lua value to another C++ type;
// building a map from it lets both results be compared in one format.
std::string JoinPairs(std::vector<std::pair<std::string, std::string>> headers) {
  return JoinMap(OrderedStringMap(std::move(headers)));
}
// Puts a comma after each item, the last included: {3, 4} gives "3,4,".
std::string JoinInts(const std::vector<std::int32_t>& items) {
  std::string out;
  for (std::int32_t i : items) {
    out += std::to_string(i) + ",";
  }
  return out;
}

// Binds the probe functions next to the engine types, so scripts can hand them containers as they
// would to a host operation.
class LuaContainersTest : public BindingTest {
 protected:
  void SetUp() override {
    BindingTest::SetUp();
    // The three functions differ in parameter type, and so each one exercises its own conversion
    // from Lua. This needs the environment made by the base SetUp.
    Class<Probe>(env(), "Probe")
        .Static<&JoinMap>("Map")
        .Static<&JoinPairs>("Pairs")
        .Static<&JoinInts>("Ints");
  }
};

// A key keeps the place where it was first added, whether Add or Set put it there, and setting it
// again changes only its value.
TEST_F(LuaContainersTest, StringMapKeepsInsertionOrder) {
  // After the edits the order is zeta, alpha, mid, with zeta now "4". The first loop records key
  // and value, the second only the key, so the two ways to iterate can be told apart in the joined
  // result.
  Run(R"lua(
    m = engine.StringMap.new()
    m:Add("zeta", "1")
    m:Add("alpha", "2")
    m:Set("mid", "3")
    m:Set("zeta", "4")      -- replaced in place
    m:Add("gone", "5")
    removed = m:Remove("gone")
    keys = {}
    for k, v in pairs(m) do keys[#keys + 1] = k .. v end
    for k, v in m:Pairs() do keys[#keys + 1] = k end
  )lua");
  EXPECT_EQ(Eval<std::string>("Probe.Map(m)"), "zeta=4;alpha=2;mid=3;");
  EXPECT_EQ(Eval<std::string>("Probe.Pairs(m)"), "zeta=4;alpha=2;mid=3;");
  EXPECT_EQ(Eval<std::string>("table.concat(keys, ' ')"), "zeta4 alpha2 mid3 zeta alpha mid");
  // Remove reports whether the key was there, so a second removal gives false and no error.
  EXPECT_TRUE(Eval<bool>("removed and not m:Remove('gone')"));
  EXPECT_TRUE(Eval<bool>("m:Count() == 3 and m.count == 3 and #m == 3"));
  EXPECT_TRUE(Eval<bool>("m:Get('alpha') == '2' and m:Get('nope') == nil"));
  EXPECT_TRUE(Eval<bool>("m:ContainsKey('mid') and not m:ContainsKey('gone')"));
  // Keys and Values run in the same order, so equal positions belong together.
  EXPECT_EQ(
      Eval<std::string>("table.concat(m:Keys(), ',') .. '|' .. table.concat(m:Values(), ',')"),
      "zeta,alpha,mid|4,2,3");
  // A plain table is accepted too, its keys in sorted order.
  EXPECT_EQ(Eval<std::string>("Probe.Map({b = '1', a = '2'})"), "a=2;b=1;");
  // Lua walks a plain table in no defined order; sorting the keys is what makes this result
  // predictable.
  EXPECT_EQ(Eval<std::string>("Probe.Map(engine.StringMap.new({b = '1', a = '2'}))"), "a=2;b=1;");

  // Add refuses a key that exists, while Set above replaced one; the failed call must leave the
  // map as it was.
  EXPECT_EQ(ErrorOf("m:Add('mid', 'again')"), "chunk:1: the map already has the key 'mid'");
  EXPECT_EQ(ErrorOf("m:Set('n', 5)"),
            "chunk:1: bad argument #2 to 'Set' (string expected, got number)");
  // Another engine container is refused by its class name and not treated as an empty table.
  EXPECT_EQ(ErrorOf("Probe.Map(engine.IntList.new())"),
            "chunk:1: bad argument #1 to 'Map' (table<string, string> expected, got IntList)");
  Run("m:Clear()");
  EXPECT_EQ(Eval<std::string>("Probe.Map(m)"), "");
}

// Positions count from 1. Remove takes a value and drops its first occurrence only, whereas
// RemoveAt takes a position.
TEST_F(LuaContainersTest, IntList) {
  Run(R"lua(
    l = engine.IntList.new()
    l:Add(5); l:Add(7); l:Add(5)
    l:Insert(1, 1)          -- 1 5 7 5
    l:Set(3, 8)             -- 1 5 8 5
    l:Remove(5)             -- 1 8 5
    l:Insert(4, -2)         -- 1 8 5 -2 (at the end)
    seen = {}
    for i, v in pairs(l) do seen[#seen + 1] = i .. ":" .. v end
  )lua");
  EXPECT_EQ(Eval<std::string>("Probe.Ints(l)"), "1,8,5,-2,");
  EXPECT_EQ(Eval<std::string>("table.concat(seen, ' ')"), "1:1 2:8 3:5 4:-2");
  // IndexOf answers with a position, or nil when the value is absent.
  EXPECT_TRUE(Eval<bool>("l:Get(2) == 8 and l:IndexOf(5) == 3 and l:IndexOf(99) == nil"));
  EXPECT_TRUE(Eval<bool>("l:Contains(-2) and #l == 4 and l.count == 4 and l:Count() == 4"));
  EXPECT_EQ(Eval<std::string>("table.concat(l:ToTable(), ',')"), "1,8,5,-2");
  // Indexing reads like a sequence: nil outside it, so ipairs stops after the last item.
  EXPECT_TRUE(Eval<bool>("l[1] == 1 and l[4] == -2 and l[0] == nil and l[5] == nil"));
  Run("listed = {} for i, v in ipairs(l) do listed[#listed + 1] = i .. ':' .. v end");
  EXPECT_EQ(Eval<std::string>("table.concat(listed, ' ')"), "1:1 2:8 3:5 4:-2");
  EXPECT_EQ(Eval<std::string>("Probe.Ints({3, 4})"), "3,4,");
  EXPECT_EQ(Eval<std::string>("Probe.Ints(engine.IntList.new({9, 10}))"), "9,10,");

  struct Case {
    const char* code;
    const char* message;
  };
  // The list holds four items here, so Get and Set accept 1 to 4, and Insert also accepts 5, which
  // appends. 2^31 is a float in Lua but has a whole value, so it passes the integer check that
  // stops 1.5 and then fails the 32-bit range, one above the largest value.
  const Case cases[] = {
      {"l:Get(0)", "chunk:1: index 0 out of range [1, 4]"},
      {"l:Set(5, 1)", "chunk:1: index 5 out of range [1, 4]"},
      {"l:Insert(6, 1)", "chunk:1: index 6 out of range [1, 5]"},
      {"engine.IntList.new():RemoveAt(1)", "chunk:1: index 1 out of range (the list is empty)"},
      {"l:Add(1.5)", "chunk:1: bad argument #1 to 'Add' (number has no integer representation)"},
      {"l:Add(2^31)",
       "chunk:1: bad argument #1 to 'Add' (integer 2147483648 out of range "
       "[-2147483648, 2147483647])"},
      {"Probe.Ints({1, 'x'})",
       "chunk:1: bad argument #1 to 'Ints' (element #2: number expected, got string)"},
  };
  // The cases share one list, and the ranges in the messages assume that a refused call leaves its
  // length at four.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(ErrorOf(c.code), c.message);
  }
  // The same global list is used again after all the errors, to show that it still accepts
  // changes.
  Run("l:RemoveAt(1); l:Clear()");
  EXPECT_EQ(Eval<int>("#l"), 0);
}

}  // namespace
}  // namespace engine::testing
