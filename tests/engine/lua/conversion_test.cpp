// Conversions between C++ and Lua values, through bound functions that take and return each
// type: what converts, and the messages for what does not.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/lua/binding.h"
#include "tests/engine/lua/lua_test_util.h"

namespace engine {
namespace {

using testing::ErrorOf;
using testing::ExpectBalanced;
using testing::LuaErrorOf;

// Sends values from Lua through bound functions and back, and checks both what converts and the
// error text for what does not. Echo returns its argument unchanged, so one call converts a value
// from Lua to C++ and back to Lua, and each type only needs its own instantiation. The fixture
// binds these functions as statics of a table named Conv. The last tests read values straight from
// C++, without a bound function.
template <class T>
T Echo(T value) {
  return value;
}

// The underlying type sets the limits: 200 is refused because it does not fit in int8_t, and the
// message gives that range rather than the two enumerators.
enum class Mood : std::int8_t { Calm = 1, Angry = 2 };

using StringPairs = std::vector<std::pair<std::string, std::string>>;

// Returns the length and not the view, so nothing that refers to the script's string outlives the
// call. An embedded NUL counts as a character, so 'a\0bc' has length 4.
std::size_t ViewLength(std::string_view s) {
  return s.size();
}

class ConversionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Class<Conversions>(env, "Conv")
        .Static<&Echo<std::int8_t>>("int8")
        .Static<&Echo<std::uint8_t>>("uint8")
        .Static<&Echo<int>>("int")
        .Static<&Echo<std::uint32_t>>("uint32")
        .Static<&Echo<std::int64_t>>("int64")
        .Static<&Echo<std::uint64_t>>("uint64")
        .Static<&Echo<float>>("float")
        .Static<&Echo<double>>("double")
        .Static<&Echo<bool>>("bool")
        .Static<&Echo<std::string>>("string")
        .Static<&ViewLength>("viewLength")
        .Static<&Echo<std::vector<int>>>("ints")
        .Static<&Echo<std::vector<std::string>>>("strings")
        .Static<&Echo<std::vector<std::uint8_t>>>("bytes")
        .Static<&Echo<StringPairs>>("pairs")
        .Static<&Echo<OrderedStringMap>>("map")
        .Static<&Echo<std::optional<int>>>("optInt")
        .Static<&Echo<Mood>>("mood");
  }

  // Has no members and is never created; it only gives the static functions a class to be
  // registered under.
  struct Conversions {};
  LuaEnv env;
};

TEST_F(ConversionTest, ValuesRoundTrip) {
  struct Case {
    const char* expression;
    const char* expected;  // tostring of the result, as Lua prints it
  };
  // Several cases sit on a limit: -128 and 255 are the ends of int8 and uint8, and
  // math.maxinteger, 2^63 - 1, is the largest integer Lua itself can hold. The type also shows in
  // the text: 7 passed as a double comes back as "7.0". Byte vectors travel as Lua strings, not as
  // tables.
  const Case cases[] = {
      {"Conv.int8(-128)", "-128"},
      {"Conv.uint8(255)", "255"},
      {"Conv.int(3.0)", "3"},  // a float with an integer value is an integer
      {"Conv.uint32(4294967295)", "4294967295"},
      {"Conv.int64(math.mininteger)", "-9223372036854775808"},
      {"Conv.uint64(math.maxinteger)", "9223372036854775807"},
      {"Conv.float(0.5)", "0.5"},
      {"Conv.double(7)", "7.0"},
      {"Conv.bool(false)", "false"},
      {"Conv.string('héllo')", "héllo"},
      {"#Conv.string('a\\0b')", "3"},  // embedded NUL kept
      {"Conv.viewLength('a\\0bc')", "4"},
      {"table.concat(Conv.ints({3, 1, 2}), ',')", "3,1,2"},
      {"#Conv.ints({})", "0"},
      {"table.concat(Conv.strings({'x', 'y'}), ',')", "x,y"},
      {"Conv.bytes('\\0\\255\\1') == '\\0\\255\\1'", "true"},
      {"Conv.pairs({b = '2', a = '1'}).a", "1"},
      {"Conv.map({k = 'v'}).k", "v"},
      {"Conv.optInt(nil)", "nil"},
      {"Conv.optInt()", "nil"},
      {"Conv.optInt(5)", "5"},
      {"Conv.mood(2)", "2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression);
    EXPECT_EQ(env.DoString<std::string>(std::string("return tostring(") + c.expression + ")"),
              c.expected);
  }
  ExpectBalanced(env);
}

TEST_F(ConversionTest, MismatchesNameFunctionPositionAndType) {
  struct Case {
    const char* call;
    // Only a part of the message, so a case can stop before the upper limit of a long range.
    const char* message;
  };
  // A missing argument and an explicit nil are told apart ("no value" and "nil"). In Lua 2^63 is a
  // float, one above the largest integer, so it has no integer form.
  const Case cases[] = {
      {"Conv.int('3')", "bad argument #1 to 'int' (number expected, got string)"},
      {"Conv.int(1.5)", "bad argument #1 to 'int' (number has no integer representation)"},
      {"Conv.int(2^63)", "bad argument #1 to 'int' (number has no integer representation)"},
      {"Conv.uint8(256)", "bad argument #1 to 'uint8' (integer 256 out of range [0, 255])"},
      {"Conv.int8(-129)", "bad argument #1 to 'int8' (integer -129 out of range [-128, 127])"},
      {"Conv.uint64(-1)", "bad argument #1 to 'uint64' (integer -1 out of range"},
      {"Conv.int()", "bad argument #1 to 'int' (number expected, got no value)"},
      {"Conv.float(true)", "bad argument #1 to 'float' (number expected, got boolean)"},
      {"Conv.bool(1)", "bad argument #1 to 'bool' (boolean expected, got number)"},
      {"Conv.bool(nil)", "bad argument #1 to 'bool' (boolean expected, got nil)"},
      {"Conv.string(12)", "bad argument #1 to 'string' (string expected, got number)"},
      {"Conv.ints(7)", "bad argument #1 to 'ints' (integer[] expected, got number)"},
      {"Conv.ints({1, 'x'})",
       "bad argument #1 to 'ints' (element #2: number expected, got string)"},
      {"Conv.bytes({1, 2})", "bad argument #1 to 'bytes' (string expected, got table)"},
      {"Conv.pairs({a = 1})",
       "bad argument #1 to 'pairs' (table<string, string> expected, got a value of type number)"},
      {"Conv.map({[1] = 'x'})",
       "bad argument #1 to 'map' (table<string, string> expected, got a key of type number)"},
      {"Conv.optInt('x')", "bad argument #1 to 'optInt' (number expected, got string)"},
      {"Conv.mood(200)", "bad argument #1 to 'mood' (integer 200 out of range [-128, 127])"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.call);
    std::string message = LuaErrorOf(env, c.call);
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // rfind with position 0 can match only at the start, so 0 means that the message begins with
    // this prefix.
    EXPECT_EQ(message.rfind("chunk:1: ", 0), 0u) << "error carries the script position";
  }
  ExpectBalanced(env);
}

TEST_F(ConversionTest, LargeUnsignedResultsBecomeFloats) {
  lua_State* L = env.state();
  // Pushes straight onto the stack because this value, 2^64 - 1, does not fit in a Lua integer and
  // could not be written as one in a chunk.
  LuaTraits<std::uint64_t>::Push(L, 18446744073709551615ull);
  EXPECT_FALSE(lua_isinteger(L, -1));
  // The nearest double is 2^64, and the expected literal rounds to the same value, so the
  // comparison holds although the last digits are lost.
  EXPECT_DOUBLE_EQ(lua_tonumber(L, -1), 18446744073709551615.0);
  // Takes the pushed value off again, leaving the stack as the test found it.
  lua_pop(L, 1);
}

TEST_F(ConversionTest, StringMapsReadSortedAndWriteEveryEntry) {
  env.DoString("m = Conv.pairs({zeta = 'z', alpha = 'a', mid = 'm'})");
  StringPairs read = env.Global<LuaTable>("m").As<StringPairs>();
  // Lua does not define the order in which a table is walked, so the pairs are sorted by key to
  // give the same result each time.
  EXPECT_EQ(read, (StringPairs{{"alpha", "a"}, {"mid", "m"}, {"zeta", "z"}}));

  OrderedStringMap map{{"b", "2"}, {"a", "1"}};
  env.SetGlobal("om", map);
  // Reads a first although b was inserted first: "1" then "2" gives "12".
  EXPECT_EQ(env.DoString<std::string>("return om.a .. om.b"), "12");
}

TEST_F(ConversionTest, ResultsReadIntoCppTypes) {
  EXPECT_EQ(env.DoString<int>("return 41 + 1"), 42);
  // The extra parentheses keep the comma in the template arguments from splitting the macro's
  // arguments.
  EXPECT_EQ((env.DoString<std::tuple<std::string, bool>>("return 'a', true")),
            std::make_tuple(std::string("a"), true));
  EXPECT_EQ(env.DoString<std::vector<int>>("return {1, 2, 3}"), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(env.DoString<std::optional<int>>("return nil"), std::nullopt);
  std::string message = ErrorOf([&] { env.DoString<int>("return 'seven'"); });
  // The chunk itself succeeds and the conversion of its result fails in C++, so the message speaks
  // of the chunk result and carries no script position.
  EXPECT_EQ(message, "bad chunk result (number expected, got string)");
  ExpectBalanced(env);
}

}  // namespace
}  // namespace engine
