#include "engine/native/java_simulator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace engine::native {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Remembers every message it receives, with the frame it arrived in.
class Receiver : public Component {
 public:
  // The frame is stored with the text so that a test can check when a message arrived as well as
  // what it said.
  struct Got {
    std::int64_t frame;
    std::string text;
  };
  void OnCreate() override {
    // The name must match the "method" in the simulation file, and the scene object's name must
    // match its "object". The lambda keeps a pointer to this component.
    RegisterMessage("ListenCallBack", [this](const std::string& text) {
      got.push_back({Time::frameCount(), text});
    });
  }
  std::vector<Got> got;
};

// Reads in binary mode so the bytes are compared unchanged. A file that cannot be opened gives an
// empty string.
std::string ReadText(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

class SimulatorTest : public ::testing::Test {
 protected:
  // Every call overwrites the same sim.json. The temporary stream is closed at the end of its
  // statement, so the text is on disk before the path is returned.
  fs::path WriteSim(const std::string& json) {
    const fs::path p = m_Dir / "sim.json";
    std::ofstream(p) << json;
    return p;
  }

  morna_test::ScratchDir m_Dir;
  morna_test::LogCapture m_Log;  // before the context: it also hears the teardown
  // Declared last and so destroyed first, while the log capture and the folder still exist.
  Context m_Context;
};

TEST_F(SimulatorTest, AnswersFromTheFileAndNullWithoutOne) {
  ASSERT_EQ(LoadSimulation(WriteSim(R"({"com.x.Bridge": {"GetId": {"return": "id-7"},
                                                         "GetNull": {"return": null}}})"))
                .error(),
            "");
  EXPECT_EQ(CallStaticString("com.x.Bridge", "GetId", std::nullopt), "id-7");
  // The argument plays no part in choosing the answer.
  EXPECT_EQ(CallStaticString("com.x.Bridge", "GetId", "secret-token"), "id-7");
  // A null answer, an unknown method and an unknown class look the same to the caller.
  EXPECT_EQ(CallStaticString("com.x.Bridge", "GetNull", std::nullopt), std::nullopt);
  EXPECT_EQ(CallStaticString("com.x.Bridge", "Unknown", std::nullopt), std::nullopt);
  EXPECT_EQ(CallStaticString("com.y.Other", "GetId", std::nullopt), std::nullopt);
  EXPECT_NO_THROW(CallStatic("com.x.Bridge", "GetId", "ignored result"));

  // One info line per call naming class and method; the argument never reaches the log.
  EXPECT_EQ(m_Log->Count(LogLevel::Info), 6u);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "java: com.x.Bridge.GetId"));
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "java: com.y.Other.GetId"));
  EXPECT_FALSE(m_Log->Contains("secret-token"));
}

TEST_F(SimulatorTest, MessagesReachTheNamedReceiverAfterTheirFrames) {
  ASSERT_EQ(LoadSimulation(WriteSim(R"({"com.x.Bridge": {"Login": {"messages": [
      {"object": "~Receiver", "method": "ListenCallBack", "text": "late", "after": 3},
      {"object": "~Receiver", "method": "ListenCallBack", "text": "soon"}
  ]}}})"))
                .error(),
            "");
  Receiver& receiver = SceneObject::Create("~Receiver").AddComponent<Receiver>();
  Runtime::Step(0.02);                            // frame 1: nothing asked yet
  // The delay is counted from the last finished frame: called after frame 1, the message with 3
  // arrives in frame 1 + 3 = 4 and the one with the default of 1 in frame 2.
  CallStatic("com.x.Bridge", "Login", "google");  // asked between frames 1 and 2
  EXPECT_EQ(Simulator().pendingMessages(), 2u);
  EXPECT_TRUE(receiver.got.empty()) << "nothing arrives inside the call";
  // Runs one frame past the last delivery, so a message delivered twice or late would show up.
  for (int i = 0; i < 4; ++i) {
    Runtime::Step(0.02);  // frames 2..5
  }
  ASSERT_EQ(receiver.got.size(), 2u);
  // The file lists "late" first, so arrival follows the frame and not the order in the file.
  EXPECT_EQ(receiver.got[0].text, "soon");
  EXPECT_EQ(receiver.got[0].frame, 2);
  EXPECT_EQ(receiver.got[1].text, "late");
  EXPECT_EQ(receiver.got[1].frame, 4);
  EXPECT_EQ(Simulator().pendingMessages(), 0u);

  // Every call sends its messages again, counted from that call.
  CallStatic("com.x.Bridge", "Login", std::nullopt);
  Runtime::Step(0.02);  // frame 6
  ASSERT_EQ(receiver.got.size(), 3u);
  // The call came after frame 5, so the default delay ends in frame 6. The repeated "late" is not
  // due until frame 8 and is not among the three.
  EXPECT_EQ(receiver.got[2].frame, 6);
}

TEST_F(SimulatorTest, RecordFileGetsOneJsonLinePerCall) {
  const fs::path record = m_Dir / "calls.jsonl";
  // An existing line, to show that recording appends and does not truncate.
  std::ofstream(record) << "{\"earlier\":true}\n";
  ASSERT_EQ(SetRecordFile(record).error(), "");
  CallStatic("com.x.Bridge", "Login", "google");
  CallStaticString("com.x.Bridge", "IsLogged", std::nullopt);
  CallStatic("com.x.Bridge", "Event", "");
  CallStatic("com.x.Bridge", "Text", "quote \" and 中文");
  ASSERT_EQ(SetRecordFile("").error(), "");  // stops recording
  CallStatic("com.x.Bridge", "NotRecorded", std::nullopt);

  // A missing argument is written as null and an empty one as "", so the two stay distinct. Quotes
  // are escaped, while non-ASCII text is kept as it is.
  EXPECT_EQ(ReadText(record),
            "{\"earlier\":true}\n"
            "{\"class\":\"com.x.Bridge\",\"method\":\"Login\",\"arg\":\"google\"}\n"
            "{\"class\":\"com.x.Bridge\",\"method\":\"IsLogged\",\"arg\":null}\n"
            "{\"class\":\"com.x.Bridge\",\"method\":\"Event\",\"arg\":\"\"}\n"
            "{\"class\":\"com.x.Bridge\",\"method\":\"Text\",\"arg\":\"quote \\\" and 中文\"}\n");
  // Missing parent folders are not created; the call reports an error.
  EXPECT_THAT(SetRecordFile(m_Dir / "no/such/folder/calls.jsonl").error(),
              HasSubstr("cannot open"));
}

TEST_F(SimulatorTest, LoadFailuresNameTheFileAndKeepTheAnswers) {
  ASSERT_EQ(LoadSimulation(WriteSim(R"({"c": {"m": {"return": "first"}}})")).error(), "");
  const std::string missing = (m_Dir / "missing.json").string();
  EXPECT_THAT(LoadSimulation(missing).error(), HasSubstr(missing));
  // This overwrites the file that was loaded successfully. The answer "first" below therefore
  // comes from memory, and the failed load has not cleared it.
  const fs::path bad = WriteSim(R"({"c": {"m": {"return": 5}}})");
  EXPECT_THAT(LoadSimulation(bad).error(), HasSubstr(bad.string()));
  EXPECT_EQ(CallStaticString("c", "m", std::nullopt), "first");
}

// Stands in for a platform back end: remembers the calls, answers one fixed string.
class FakeBackend : public JavaBackend {
 public:
  void CallVoid(std::string_view c, std::string_view m,
                const std::optional<std::string>& arg) override {
    calls.push_back(std::string(c) + "." + std::string(m) + "(" + arg.value_or("<none>") + ")");
  }
  std::optional<std::string> CallString(std::string_view c, std::string_view m,
                                        const std::optional<std::string>& arg) override {
    // Goes through CallVoid so both kinds of call are recorded in one list, in order.
    CallVoid(c, m, arg);
    return "fake";
  }
  std::vector<std::string> calls;
};

TEST_F(SimulatorTest, AnInstalledBackendTakesEveryCall) {
  // The test keeps its own shared pointer so it can read the recorded calls after handing the back
  // end over.
  auto fake = std::make_shared<FakeBackend>();
  SetJavaBackend(fake);
  CallStatic("a.B", "m", std::nullopt);
  EXPECT_EQ(CallStaticString("a.B", "s", "x"), "fake");
  EXPECT_THAT(fake->calls, ElementsAre("a.B.m(<none>)", "a.B.s(x)"));
  EXPECT_FALSE(m_Log->Contains("java:")) << "only the simulator logs calls";

  // Null brings the simulator back. This test loads no answer for a.B, so the result is empty, but
  // the call is logged again.
  SetJavaBackend(nullptr);
  EXPECT_EQ(CallStaticString("a.B", "s", "x"), std::nullopt);
  EXPECT_TRUE(m_Log->Contains(LogLevel::Info, "java: a.B.s"));
}

}  // namespace
}  // namespace engine::native
