// The game-server client against real servers on 127.0.0.1: login outcomes as the callback
// pair sees them, the server-time request with its stall rule, certificates, and the
// game-data calls through the Java facility.
#include "host/platform/server_sdk.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/native/java_bridge.h"
#include "engine/net/web_request.h"
#include "fake_java.h"
#include "host/core/host_context.h"
#include "host/util/utility.h"
#include "tests/support/local_http_server.h"
#include "tests/support/log_capture.h"
#include "tests/support/self_signed_https_server.h"

namespace host {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;
using Clock = std::chrono::steady_clock;

// A one-shot HTTP server on a raw socket that sends `answer` to the first connection, for
// answers a library server will not give (a reason phrase of our own).
class RawAnswerServer {
 public:
  // Binds, listens and learns its port before the thread starts, so Url() is valid and clients can
  // connect as soon as the constructor returns.
  explicit RawAnswerServer(std::string answer) {
    m_Listen = socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so the port stays 0 and the system picks a free one; getsockname below reads back
    // which one it was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    listen(m_Listen, 1);
    socklen_t len = sizeof addr;
    getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len);
    m_Port = ntohs(addr.sin_port);
    m_Thread = std::thread([this, answer = std::move(answer)] {
      // Blocks until a client connects, or fails once the destructor shuts the socket down, in
      // which case the thread ends without answering.
      const int client = accept(m_Listen, nullptr, nullptr);
      if (client < 0) {
        return;
      }
      // The request is read and thrown away, since the answer does not depend on it.
      char buffer[4096];
      (void)recv(client, buffer, sizeof buffer, 0);
      (void)send(client, answer.data(), answer.size(), 0);
      close(client);
    });
  }
  ~RawAnswerServer() {
    // On Linux this wakes an accept that is still waiting, so the join below ends even when no
    // client ever came. The join is needed because destroying a joinable std::thread terminates
    // the program.
    shutdown(m_Listen, SHUT_RDWR);
    close(m_Listen);
    m_Thread.join();
  }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/login"; }

 private:
  int m_Listen = -1;
  int m_Port = 0;
  std::thread m_Thread;
};

// A handler that answers `body` once `release` is set (or after 10 s).
httplib::Server::Handler AnswerWhenReleased(const std::atomic<bool>& release, std::string body) {
  return [&release, body](const httplib::Request&, httplib::Response& res) {
    // 1000 rounds of 10 ms make the 10 s limit, which keeps a test that fails to set `release`
    // from blocking the server's shutdown for good.
    for (int i = 0; i < 1000 && !release; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    res.set_content(body, "text/plain");
  };
}

class ServerSdkTest : public ::testing::Test {
 protected:
  // Both contexts are fixture members, so they already exist when this runs.
  void SetUp() override {
    engine::native::SetJavaBackend(m_Java);
    InstallServerTimeForwarding();
  }

  // A pair that appends each message to `into`.
  static ScriptCallbackPair Collect(std::vector<std::string>& into) {
    // Only a reference is kept, so the vector must live for as long as messages can still arrive
    // for this pair.
    return ScriptCallbackPair([&into](const std::string& m) { into.push_back(m); });
  }
  // Runs frames of `dt` game seconds (with a little real time for the server) until `done`.
  template <class Pred>
  bool FramesUntil(Pred done, double dt = 0.02, double realSeconds = 15) {
    // Two clocks are at work: `dt` is the time the engine is told has passed, while this deadline
    // is real time. `done` is tested before each frame, so a condition that already holds runs no
    // frame, and false means that the deadline passed first.
    const auto end = Clock::now() + std::chrono::duration<double>(realSeconds);
    while (!done()) {
      if (Clock::now() > end) {
        return false;
      }
      engine::Runtime::Step(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  // The default is an empty map, which counts as headers being given. Passing std::nullopt to the
  // SDK is a different case and throws.
  void Login(const std::string& url, CVeltrixServerSDK::HeaderMap headers = {},
             const std::string& body = "{}") {
    CVeltrixServerSDK::Login(url, headers, body);
  }

  std::shared_ptr<testing::FakeJava> m_Java = std::make_shared<testing::FakeJava>();
  morna_test::LogCapture m_Log;
  morna_test::LocalHttpServer m_Server;  // outlives the contexts' teardown
  // Members are destroyed in reverse order: the host context goes first, then the engine context,
  // and only then the server that requests may still be talking to.
  engine::Context m_Context;
  HostContext m_HostContext;
  std::vector<std::string> m_Messages;
};

TEST_F(ServerSdkTest, LoginOutcomesReachThePairAndNothingSecretIsLogged) {
  // The handler fills these on a server thread. The test reads them only after the answer to that
  // request has come back.
  std::string gotBody, gotToken, gotType;
  m_Server.server().Post("/ok", [&](const httplib::Request& req, httplib::Response& res) {
    gotBody = req.body;
    gotToken = req.get_header_value("X-Token");
    gotType = req.get_header_value("Content-Type");
    res.status = 200;  // an empty body
  });
  m_Server.server().Post("/answer", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("{\"token\":\"secret-answer\"}", "application/json");
  });
  m_Server.server().Post("/broken", [](const httplib::Request&, httplib::Response& res) {
    res.status = 500;
    res.set_content("secret-error-page", "text/plain");
  });
  m_Server.Start();
  // A port nobody listens on: bound, then closed.
  std::string refused;
  {
    morna_test::LocalHttpServer gone;
    gone.Start();
    refused = gone.Url("/login");
  }

  CVeltrixServerSDK::InitSDK(Collect(m_Messages));
  ASSERT_NE(CVeltrixServerSDK::receiver(), nullptr);
  EXPECT_EQ(CVeltrixServerSDK::receiver()->sceneObject().name(), "CVeltrixServerSDK");
  // The header, the request body, the answer and the error page all contain the word "secret", so
  // one search through the log at the end covers all four.
  Login(m_Server.Url("/ok"), {{"X-Token", "secret-header"}}, "{\"password\":\"secret-body\"}");
  // Waiting for each outcome before the next login ties the index in m_Messages to the request
  // that caused it.
  ASSERT_TRUE(FramesUntil([&] { return m_Messages.size() == 1; }));
  Login(m_Server.Url("/answer"));
  ASSERT_TRUE(FramesUntil([&] { return m_Messages.size() == 2; }));
  Login(m_Server.Url("/broken"));
  ASSERT_TRUE(FramesUntil([&] { return m_Messages.size() == 3; }));
  Login(refused);
  ASSERT_TRUE(FramesUntil([&] { return m_Messages.size() == 4; }));

  // An empty body still gives the tag and its bar, so a script can split every login message in
  // the same way.
  EXPECT_EQ(m_Messages[0], "LoginSuccess|");
  EXPECT_EQ(m_Messages[1], "LoginSuccess|{\"token\":\"secret-answer\"}");
  // For an HTTP error the text after the bar is the status line, not the body of the error page.
  EXPECT_EQ(m_Messages[2], "LoginFail|HTTP/1.1 500 Internal Server Error");
  // The wording of a refused connection is left open; it only has to be more than the bare tag.
  EXPECT_THAT(m_Messages[3], StartsWith("LoginFail|"));
  EXPECT_GT(m_Messages[3].size(), std::string("LoginFail|").size());
  EXPECT_EQ(gotBody, "{\"password\":\"secret-body\"}");
  EXPECT_EQ(gotToken, "secret-header");
  EXPECT_EQ(gotType, "") << "the host adds no content type of its own";
  for (const auto& entry : m_Log->entries()) {
    EXPECT_THAT(entry.message, ::testing::Not(HasSubstr("secret"))) << entry.message;
  }
}

TEST_F(ServerSdkTest, TheTagIsEverythingBeforeTheFirstBar) {
  // The reason phrase holds a bar of its own, so the message ends up with two. The zero
  // Content-Length tells the client that no body follows.
  RawAnswerServer server("HTTP/1.1 503 Busy|Retry Later\r\nContent-Length: 0\r\n\r\n");
  CVeltrixServerSDK::InitSDK(Collect(m_Messages));
  Login(server.Url());
  ASSERT_TRUE(FramesUntil([&] { return !m_Messages.empty(); }));
  EXPECT_EQ(m_Messages[0], "LoginFail|HTTP/1.1 503 Busy|Retry Later");
  const std::string& m = m_Messages[0];
  // find returns the first bar, at index 9: characters 0 to 8 are "LoginFail", and everything from
  // 10 on is the text, with its second bar intact. Splitting at the last bar would cut the reason
  // in two.
  EXPECT_EQ(m.substr(0, m.find('|')), "LoginFail");
  EXPECT_EQ(m.substr(m.find('|') + 1), "HTTP/1.1 503 Busy|Retry Later");
}

TEST_F(ServerSdkTest, ALoginTimesOutAfterEightSeconds) {
  std::atomic<bool> release{false};
  // The handler holds its answer for up to 10 s, longer than the 8 s limit, so the timeout has to
  // come first.
  m_Server.server().Post("/slow", AnswerWhenReleased(release, "late"));
  m_Server.Start();
  CVeltrixServerSDK::InitSDK(Collect(m_Messages));
  const auto start = Clock::now();
  Login(m_Server.Url("/slow"));
  // The result is kept and asserted only after `release` is set, because a failing ASSERT leaves
  // the test at once and the handler would go on waiting.
  const bool ended = FramesUntil([&] { return !m_Messages.empty(); });
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  release = true;
  ASSERT_TRUE(ended);
  EXPECT_EQ(m_Messages[0], "LoginFail|Request timeout");
  // The limit runs in real time. Frames here are 0.02 game seconds with a pause of only 2 ms, so 8
  // game seconds (400 frames) could pass in about one real second; a limit counted in game time
  // would end well below 7.9.
  EXPECT_GE(seconds, 7.9);
  EXPECT_LT(seconds, 9.5);
}

TEST_F(ServerSdkTest, ASecondInitSdkTakesTheAnswersInFlight) {
  std::atomic<bool> release{false};
  m_Server.server().Post("/wait", AnswerWhenReleased(release, "ok"));
  m_Server.Start();
  std::vector<std::string> first;
  CVeltrixServerSDK::InitSDK(Collect(first));
  CVeltrixServerSDK* receiver = CVeltrixServerSDK::receiver();
  Login(m_Server.Url("/wait"));
  // Gives the request a frame under the first pair before the second InitSDK replaces that pair.
  engine::Runtime::Step(0.02);
  CVeltrixServerSDK::InitSDK(Collect(m_Messages));
  EXPECT_EQ(CVeltrixServerSDK::receiver(), receiver) << "one receiver for good";
  // The answer is let go only after the second InitSDK, so it cannot have reached the first pair
  // by arriving early.
  release = true;
  ASSERT_TRUE(FramesUntil([&] { return !m_Messages.empty(); }));
  EXPECT_TRUE(first.empty());
  EXPECT_THAT(m_Messages, ElementsAre("LoginSuccess|ok"));

  // Java's game-data answers reach the pair in force too.
  engine::native::SendFromJava("CVeltrixServerSDK", "ListenCallBack", "{\"data\":1}");
  // The Java text is passed on as it came, without a LoginSuccess or LoginFail tag. The target
  // name has no leading tilde, unlike the receivers of the other SDKs.
  engine::Runtime::Step(0.02);
  EXPECT_THAT(m_Messages, ElementsAre("LoginSuccess|ok", "{\"data\":1}"));
}

TEST_F(ServerSdkTest, ServerTimeAnsweredFailedOrStalled) {
  std::string gotBody, gotHeader;
  std::atomic<bool> release{false};
  m_Server.server().Post("/time", [&](const httplib::Request& req, httplib::Response& res) {
    gotBody = req.body;
    gotHeader = req.get_header_value("X-Game");
    res.set_content("1704067200", "text/plain");
  });
  m_Server.server().Post("/missing", [](const httplib::Request&, httplib::Response& res) {
    res.status = 404;
    res.set_content("not here", "text/plain");
  });
  m_Server.server().Post("/stall", AnswerWhenReleased(release, "too late"));
  m_Server.Start();
  CVeltrixServerSDK::InitSDK(Collect(m_Messages));

  std::vector<std::string> answered, failed, stalled;
  // One request goes through CUtility and the next straight to the SDK class. Both are under way
  // together, so each callback must receive the answer to its own request.
  CUtility::GetServerTime(m_Server.Url("/time"), "{\"q\":1}",
                          engine::OrderedStringMap{{"X-Game", "kvrn"}},
                          [&](const std::string& s) { answered.push_back(s); });
  CVeltrixServerSDK::GetServerTime(m_Server.Url("/missing"), "{}", engine::OrderedStringMap{},
                                   [&](const std::string& s) { failed.push_back(s); });
  ASSERT_TRUE(FramesUntil([&] { return !answered.empty() && !failed.empty(); }));
  EXPECT_THAT(answered, ElementsAre("1704067200"));
  // A failure is reported as an empty string; the body of the 404 page is not handed over.
  EXPECT_THAT(failed, ElementsAre(""));
  EXPECT_EQ(gotBody, "{\"q\":1}");
  EXPECT_EQ(gotHeader, "kvrn");

  // Half a game second per frame: more than 2 s pass without progress long before the
  // server answers.
  CVeltrixServerSDK::GetServerTime(m_Server.Url("/stall"), "{}", engine::OrderedStringMap{},
                                   [&](const std::string& s) { stalled.push_back(s); });
  // At 0.5 game seconds a frame, five frames make 2.5 s, past the stall limit after some 10 ms of
  // real waiting, while the server can hold its answer for 10 s.
  ASSERT_TRUE(FramesUntil([&] { return !stalled.empty(); }, 0.5));
  EXPECT_THAT(stalled, ElementsAre(""));
  release = true;
  // The request itself went on; its answer is ignored.
  ASSERT_TRUE(FramesUntil([] { return engine::WebRequest::activeCount() == 0; }));
  // Some more frames give a late callback the chance to show itself; `stalled` must still hold its
  // one empty string.
  for (int i = 0; i < 5; ++i) {
    engine::Runtime::Step(0.5);
  }
  EXPECT_THAT(stalled, ElementsAre(""));
}

TEST_F(ServerSdkTest, CallsBeforeInitSdkOrWithoutHeadersSendNothing) {
  int hits = 0;
  m_Server.server().Post("/x", [&](const httplib::Request&, httplib::Response&) { ++hits; });
  m_Server.Start();
  // Headers are given here, so what is refused is the missing InitSDK. std::invalid_argument
  // derives from std::logic_error, which makes the checks after InitSDK the narrower ones.
  EXPECT_THROW(Login(m_Server.Url("/x")), std::logic_error);
  EXPECT_THROW(CVeltrixServerSDK::GetServerTime(m_Server.Url("/x"), "", engine::OrderedStringMap{},
                                                [](const std::string&) {}),
               std::logic_error);
  CVeltrixServerSDK::InitSDK(Collect(m_Messages));
  // No header map at all is an error even after InitSDK, while an empty map is accepted.
  EXPECT_THROW(CVeltrixServerSDK::Login(m_Server.Url("/x"), std::nullopt, "{}"),
               std::invalid_argument);
  EXPECT_THROW(
      CUtility::GetServerTime(m_Server.Url("/x"), "", std::nullopt, [](const std::string&) {}),
      std::invalid_argument);
  // A request wrongly queued by one of the refused calls gets these frames to go out or report
  // back before the counts are checked.
  for (int i = 0; i < 20; ++i) {
    engine::Runtime::Step(0.02);
  }
  EXPECT_EQ(hits, 0);
  EXPECT_TRUE(m_Messages.empty());
}

TEST_F(ServerSdkTest, ASelfSignedServerIsRefused) {
  morna_test::SelfSignedHttpsServer server;
  if (!server.Make()) {
    GTEST_SKIP() << "the openssl tool is needed to make a certificate";
  }
  // If the certificate were accepted, this text would come back in a LoginSuccess message, and the
  // checks below would show it.
  server.server().Post("/login", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("should not arrive", "text/plain");
  });
  ASSERT_TRUE(server.Start());
  CVeltrixServerSDK::InitSDK(Collect(m_Messages));
  Login(server.Url("/login"));
  const bool ended = FramesUntil([&] { return !m_Messages.empty(); });
  // Stopped before the first assertion that can leave the test, so the server is down on either
  // outcome.
  server.Stop();
  ASSERT_TRUE(ended);
  EXPECT_THAT(m_Messages[0], StartsWith("LoginFail|"));
  // The reason must mention SSL, which tells a rejected certificate from a server that merely
  // could not be reached.
  EXPECT_THAT(m_Messages[0], HasSubstr("SSL"));
  EXPECT_THAT(m_Messages[0], ::testing::Not(HasSubstr("should not arrive")));
}

TEST_F(ServerSdkTest, GameDataGoesToTheJavaBridge) {
  // These calls work without InitSDK, unlike Login and GetServerTime, because they go directly to
  // Java.
  CVeltrixServerSDK::RequestGameData();
  CVeltrixServerSDK::RequestDeleteData();
  CVeltrixServerSDK::UploadGameData("{\"level\":3}");
  // A null argument is still a call: it reaches Java without an argument, as the last expected
  // entry shows.
  CVeltrixServerSDK::UploadGameData(std::nullopt);
  const std::string bridge = "com.sdk.veltrixServer.GameDataBridge";
  EXPECT_THAT(m_Java->calls,
              ElementsAre(testing::JavaCall{bridge, "RequestData", std::nullopt, false},
                          testing::JavaCall{bridge, "DeleteData", std::nullopt, false},
                          testing::JavaCall{bridge, "UploadData", "{\"level\":3}", false},
                          testing::JavaCall{bridge, "UploadData", std::nullopt, false}));
}

}  // namespace
}  // namespace host
