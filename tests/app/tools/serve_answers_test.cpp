/*
 * Checks the canned answers a development server can give besides its files. The first test feeds
 * bad JSON to the parser and looks at the messages; the second runs a real server in a thread and
 * talks to it over HTTP; the third shows that a bad or absent answers file ends the server with
 * code 1. The running server shares a stop flag, a port and a log with its test, so it is stopped
 * and joined before they go.
 */
#include "app/serve_answers.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

#include "app/serve_command.h"
#include "tests/support/scratch_dir.h"

namespace app {
namespace {

TEST(ServeAnswersTest, BadFilesAreRefusedNamingTheEntry) {
  // Entries are numbered from 0, so the repeated one is answer 1. There "get" clashes with "GET",
  // which shows that methods are compared without regard to case.
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"{}", "must be a JSON array"},
      {"[1]", "answer 0: must be an object"},
      {R"([{"path": "/a"}])", "answer 0: \"method\" must be"},
      {R"([{"method": "P0ST", "path": "/a"}])", "answer 0: \"method\" must be"},
      {R"([{"method": "GET", "path": "a"}])", "answer 0: \"path\" must be"},
      {R"([{"method": "GET", "path": "/a", "status": 99}])", "\"status\" must be"},
      {R"([{"method": "GET", "path": "/a", "status": 200.5}])", "\"status\" must be"},
      {R"([{"method": "GET", "path": "/a", "stauts": 200}])", "unknown key \"stauts\""},
      {R"([{"method": "GET", "path": "/a"}, {"method": "get", "path": "/a"}])",
       "answer 1: GET /a is answered twice"},
      {"[", "not JSON"},
  };
  for (const auto& c : cases) {
    const auto parsed = ParseServeAnswers(c.text, "answers.json");
    ASSERT_FALSE(parsed) << c.text;
    EXPECT_NE(parsed.error().find(c.error), std::string::npos) << parsed.error();
    // Searching backwards from position 0 can match only at the start, so this demands the file
    // name as a prefix.
    EXPECT_EQ(parsed.error().rfind("answers.json: ", 0), 0u) << parsed.error();
  }
  // Well-formed brackets, but 300 levels deep: nesting is limited.
  EXPECT_FALSE(ParseServeAnswers(std::string(300, '[') + std::string(300, ']'), "deep"));
}

// A listed request gets its answer, whatever the method; a listed GET wins over a file of the
// same path; anything else is served from the folder or is 404.
TEST(ServeAnswersTest, TheServerAnswersListedRequestsBesidesItsFiles) {
  morna_test::ScratchDir dir;
  morna_test::WriteRaw(dir.path() / "pub" / "files.txt", "a|b|c");
  morna_test::WriteRaw(dir.path() / "pub" / "time", "a file");
  morna_test::WriteRaw(dir.path() / "answers.json", R"([
    {"method": "POST", "path": "/login", "status": 200, "body": {"code": 0, "token": "t1"}},
    {"method": "GET", "path": "/time", "body": "1767225600000"},
    {"method": "DELETE", "path": "/session", "status": 204}
  ])");
  std::atomic<bool> stop{false};
  std::atomic<int> port{0};
  std::FILE* log = std::tmpfile();
  std::thread server([&] {
    // Port 0 lets the system pick a free one; the callback hands it to the test.
    ServeOptions options{dir.path() / "pub", 0, dir.path() / "answers.json"};
    Serve(
        options, stop, [&](int p) { port = p; }, log);
  });
  // Waits up to 500 x 10 ms = 5 s for the port.
  for (int i = 0; i < 500 && port == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_NE(port, 0);
  httplib::Client client("127.0.0.1", port);

  const auto login = client.Post("/login", "{\"user\": \"ann\"}", "application/json");
  ASSERT_TRUE(login);
  EXPECT_EQ(login->status, 200);
  // An object body is sent as compact JSON, without the spaces of the file, while the string body
  // of /time goes out without its quotes.
  EXPECT_EQ(login->body, R"({"code":0,"token":"t1"})");
  EXPECT_EQ(login->get_header_value("Content-Type"), "application/json");
  const auto time = client.Get("/time");
  ASSERT_TRUE(time);
  EXPECT_EQ(time->body, "1767225600000");
  EXPECT_EQ(client.Delete("/session")->status, 204);
  EXPECT_EQ(client.Get("/files.txt")->body, "a|b|c");
  EXPECT_EQ(client.Post("/nothing", "", "text/plain")->status, 404);

  // The server thread uses the log, so it must have ended before the log is closed.
  stop = true;
  server.join();
  std::fclose(log);
}

TEST(ServeAnswersTest, ABadAnswersFileStopsTheServerBeforeItListens) {
  morna_test::ScratchDir dir;
  std::filesystem::create_directories(dir.path() / "pub");
  morna_test::WriteRaw(dir.path() / "answers.json", "[{\"method\": 1}]");
  // Already set, so a server that wrongly got past the answers file would be told to stop instead
  // of holding up the test.
  std::atomic<bool> stop{true};
  ServeOptions options{dir.path() / "pub", 0, dir.path() / "answers.json"};
  EXPECT_EQ(Serve(options, stop, {}, stderr), 1);
  options.answers = dir.path() / "missing.json";
  EXPECT_EQ(Serve(options, stop, {}, stderr), 1);
}

}  // namespace
}  // namespace app
