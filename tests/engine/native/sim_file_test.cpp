/*
 * Checks the parser that turns simulation JSON into a table of answers, looked up by class and
 * then by method. An answer holds an optional return string and a list of messages to send. The
 * first test reads a valid text and its defaults, and the second runs through malformed texts and
 * checks that each error names the place or the reason.
 */
#include "engine/native/sim_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace engine::native {
namespace {

using ::testing::HasSubstr;

TEST(SimFile, ReadsAnswersAndMessages) {
  const Result<Simulation> parsed = ParseSimulation(R"({
    "com.sdk.login.LoginBridge": {
      "IsLogged": {"return": "1"},
      "Logout": {"return": null},
      "Login": {"messages": [
        {"object": "~CVeltrixLoginSDK", "method": "ListenCallBack", "text": "ok", "after": 3},
        {"object": "~CVeltrixLoginSDK", "method": "ListenCallBack", "text": {"code": 0, "uid": "u1"}},
        {"object": "~CVeltrixLoginSDK", "method": "ListenCallBack"}
      ]}
    }
  })");
  // A successful parse has an empty error. The check is fatal because the result is dereferenced
  // next.
  ASSERT_EQ(parsed.error(), "");
  const Simulation& sim = *parsed;
  const SimAnswer* logged = sim.Find("com.sdk.login.LoginBridge", "IsLogged");
  ASSERT_NE(logged, nullptr);
  EXPECT_EQ(logged->result, "1");
  // A null return and an absent one, as for Login below, both give an empty result. A method that
  // is not listed differs: Find then returns a null pointer.
  EXPECT_EQ(sim.Find("com.sdk.login.LoginBridge", "Logout")->result, std::nullopt);

  const SimAnswer* login = sim.Find("com.sdk.login.LoginBridge", "Login");
  ASSERT_NE(login, nullptr);
  EXPECT_EQ(login->result, std::nullopt);
  ASSERT_EQ(login->messages.size(), 3u);
  EXPECT_EQ(login->messages[0].object, "~CVeltrixLoginSDK");
  EXPECT_EQ(login->messages[0].method, "ListenCallBack");
  EXPECT_EQ(login->messages[0].text, "ok");
  EXPECT_EQ(login->messages[0].afterFrames, 3);
  EXPECT_EQ(login->messages[1].text, R"({"code":0,"uid":"u1"})");  // JSON sent as its text
  // Without "after" a message waits one frame, which is also the smallest value accepted.
  EXPECT_EQ(login->messages[1].afterFrames, 1);
  EXPECT_EQ(login->messages[2].text, "");

  EXPECT_EQ(sim.Find("com.sdk.login.LoginBridge", "Other"), nullptr);
  EXPECT_EQ(sim.Find("com.other.Bridge", "Login"), nullptr);
}

TEST(SimFile, RejectsMalformedFilesNamingTheEntry) {
  struct Case {
    const char* json;
    const char* mentions;
  };
  // Numbers beyond the range of a double, such as 1e999, are refused as invalid JSON. The misspelt
  // "retrun" is deliberate: unknown keys are errors, since a typo would otherwise pass as an
  // answer with no result. Errors about content start with the path to the entry, for example
  // c.m.messages[0].
  const Case cases[] = {
      {"{ not json", "not valid JSON"},
      {R"({"x": 1e999})", "number overflow parsing '1e999'"},
      {R"({"c": {"m": {"messages": [{"object": "o", "method": "M", "after": -1e400}]}}})",
       "not valid JSON"},
      {"42e805L.g0com.examLlgpoe.inSo690610", "not valid JSON"},  // found by the fuzzer
      {"[]", "one JSON object"},
      {R"({"c": 5})", "c: must be an object"},
      {R"({"c": {"m": []}})", "c.m: the answer must be an object"},
      {R"({"c": {"m": {"retrun": "1"}}})", "unknown key \"retrun\""},
      {R"({"c": {"m": {"return": 1}}})", "\"return\" must be a string or null"},
      {R"({"c": {"m": {"messages": {}}}})", "\"messages\" must be an array"},
      {R"({"c": {"m": {"messages": [{"method": "M"}]}}})",
       "c.m.messages[0]: \"object\" is missing"},
      {R"({"c": {"m": {"messages": [{"object": "", "method": "M"}]}}})", "non-empty string"},
      {R"({"c": {"m": {"messages": [{"object": "o", "method": "M", "after": 0}]}}})", "at least 1"},
      {R"({"c": {"m": {"messages": [{"object": "o", "method": "M", "after": 1.5}]}}})",
       "\"after\""},
      {R"({"c": {"m": {"messages": [{"object": "o", "method": "M", "after": "2"}]}}})",
       "\"after\""},
  };
  for (const Case& c : cases) {
    Simulation sim;
    // An earlier answer that has to survive the failed parse.
    sim.answers["kept"]["kept"].result = "still here";
    const Result<Simulation> parsed = ParseSimulation(c.json);
    EXPECT_FALSE(parsed) << c.json;
    // The old answers are replaced only on success, the way a caller is expected to use the
    // result.
    if (parsed) {
      sim = *parsed;
    }
    EXPECT_THAT(parsed.error(), HasSubstr(c.mentions)) << c.json;
    EXPECT_NE(sim.Find("kept", "kept"), nullptr) << "a failed parse leaves the answers alone";
  }
}

}  // namespace
}  // namespace engine::native
