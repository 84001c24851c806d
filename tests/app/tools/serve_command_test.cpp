/*
 * Runs the file server for real and checks its answers, its log and the ways it stops. The fixture
 * starts a server in a thread on a free port, waits for the port and stops it through a shared
 * flag; the signal tests use the variant that ends on SIGTERM. Ordinary requests go through an
 * HTTP client, while escape attempts are written to a bare socket so that the path arrives
 * unchanged. Both kinds of server must be told to stop before their thread is joined.
 */
#include "app/serve_command.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace app {
namespace {

// Sends `request` as it is (no client tidies its path) and returns the status line.
std::string RawStatusLine(int port, const std::string& request) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return "no connection";
  }
  ::send(fd, request.data(), request.size(), 0);
  std::string answer;
  char buffer[4096];
  // Reads until the server closes the connection, so the request has to ask for "Connection:
  // close"; on a kept-alive connection this would go on waiting.
  for (ssize_t n; (n = ::recv(fd, buffer, sizeof buffer, 0)) > 0;) {
    answer.append(buffer, n);
  }
  ::close(fd);
  // With no line break in the answer, find gives npos and the whole text is returned.
  return answer.substr(0, answer.find("\r\n"));
}

// Gives each test its own folder, server and log, with the server running from SetUp to TearDown.
class ServeCommandTest : public ::testing::Test {
 protected:
  void SetUp() override {
    morna_test::WriteRaw(m_Dir / "pub" / "files.txt", "a|b|c");
    morna_test::WriteRaw(m_Dir / "pub" / "lua" / "main.lua", "0123456789");
    morna_test::WriteRaw(m_Dir / "pub" / "empty.bin", "");
    morna_test::WriteRaw(m_Dir / "secret.txt", "outside");
    // The link sits inside the served folder but its target does not, which gives the 403 case.
    std::filesystem::create_symlink(m_Dir / "secret.txt", m_Dir / "pub" / "link.txt");
    m_Log = std::tmpfile();
    std::atomic<int> port{0};
    m_Thread = std::thread([this, &port] {
      Serve(
          {m_Dir / "pub", 0, std::nullopt}, m_Stop, [&](int p) { port = p; }, m_Log);
    });
    // The port stays 0 until the server reports it; the wait ends after about 5 s at the latest.
    for (int i = 0; i < 500 && port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0);
    m_Port = port;
  }
  // The order matters: the flag ends the server, the join waits for its last use of the log, and
  // only then is the log closed.
  void TearDown() override {
    m_Stop = true;
    if (m_Thread.joinable()) {
      m_Thread.join();
    }
    std::fclose(m_Log);
  }
  // Reads the log from its start through the same stream the server writes to, so call it once the
  // requests of interest have been answered. Reading to the end leaves the position there for
  // later lines.
  std::string LogText() {
    std::fflush(m_Log);
    std::rewind(m_Log);
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, m_Log)) > 0;) {
      text.append(buffer, n);
    }
    return text;
  }

  morna_test::ScratchDir m_Dir;
  std::atomic<bool> m_Stop{false};
  std::thread m_Thread;
  std::FILE* m_Log = nullptr;
  int m_Port = 0;
};

TEST_F(ServeCommandTest, ServesFilesWithLengthsAndRanges) {
  httplib::Client client("127.0.0.1", m_Port);
  // Range ends are inclusive: 2-5 of the ten digits is four bytes, -3 is the last three, and 5-100
  // is cut at the last byte, 9. A null body means that the body is not compared, whereas ""
  // demands an empty one.
  const struct {
    const char* path;
    const char* range;  // "" for none
    int status;
    const char* body;
  } cases[] = {
      {"/files.txt", "", 200, "a|b|c"},
      {"/lua/main.lua", "bytes=2-5", 206, "2345"},
      {"/lua/main.lua", "bytes=-3", 206, "789"},
      {"/lua/main.lua", "bytes=7-", 206, "789"},
      {"/lua/main.lua", "bytes=5-100", 206, "56789"},
      {"/lua/main.lua", "bytes=20-30", 416, ""},
      {"/lua/main.lua", "bytes=-0", 416, ""},
      {"/lua/main.lua", "bytes=0-1,4-5", 200, "0123456789"},  // several ranges: the whole file
      // A header the server cannot read is refused by the HTTP layer before the folder is seen.
      {"/lua/main.lua", "lines=1-2", 416, ""},
      {"/lua/main.lua", "bytes=5-2", 416, ""},
      {"/empty.bin", "", 200, ""},  // Content-Length: 0, so the answer ends at once
      {"/lua/nothing.lua", "", 404, nullptr},
      {"/lua", "", 404, nullptr},
      {"/link.txt", "", 403, nullptr},  // a link that leads out of the folder
  };
  for (const auto& c : cases) {
    httplib::Headers headers;
    if (*c.range != '\0') {
      headers.emplace("Range", c.range);
    }
    const auto res = client.Get(c.path, headers);
    ASSERT_TRUE(res) << c.path << " " << c.range << " " << httplib::to_string(res.error());
    EXPECT_EQ(res->status, c.status) << c.path << " [" << c.range << "]";
    if (c.body != nullptr) {
      EXPECT_EQ(res->body, c.body) << c.path << " " << c.range;
      // The length is checked for whole and partial answers, not for a refused range.
      if (c.status != 416) {
        EXPECT_EQ(res->get_header_value("Content-Length"), std::to_string(std::strlen(c.body)));
      }
    }
  }
  const auto ranged = client.Get("/lua/main.lua", {{"Range", "bytes=2-5"}});
  // The number after the slash is the size of the whole file; a range beyond the end has "*" in
  // place of the positions.
  EXPECT_EQ(ranged->get_header_value("Content-Range"), "bytes 2-5/10");
  const auto beyond = client.Get("/lua/main.lua", {{"Range", "bytes=20-30"}});
  EXPECT_EQ(beyond->get_header_value("Content-Range"), "bytes */10");
  // HEAD reports the length of the file, 10, but carries no body.
  const auto head = client.Head("/lua/main.lua");
  ASSERT_TRUE(head);
  EXPECT_EQ(head->status, 200);
  EXPECT_EQ(head->get_header_value("Content-Length"), "10");
  EXPECT_EQ(head->body, "");

  const std::string log = LogText();
  // After the status comes the number of body bytes sent, 5 for "a\|b\|c", and then the range if
  // one was asked for.
  EXPECT_NE(log.find("\"GET /files.txt HTTP/1.1\" 200 5"), std::string::npos) << log;
  EXPECT_NE(log.find("\"GET /lua/main.lua HTTP/1.1\" 206 4 bytes=2-5"), std::string::npos) << log;
}

TEST_F(ServeCommandTest, NothingOutsideTheFolder) {
  // The dots, slashes and backslashes come plain and percent-encoded, since a check made before
  // decoding would miss the latter.
  for (const char* path : {"/../secret.txt", "/%2e%2e/secret.txt", "/lua/../../secret.txt",
                           "/..%2fsecret.txt", "/lua%5c..%5c..%5csecret.txt"}) {
    const std::string status = RawStatusLine(
        m_Port, std::string("GET ") + path + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    // Either refusal will do: the HTTP layer may turn the request down before the folder check
    // sees it.
    EXPECT_TRUE(status == "HTTP/1.1 403 Forbidden" || status == "HTTP/1.1 400 Bad Request")
        << path << ": " << status;
  }
  // The root is made canonical first because the scratch folder's own path may hold links, and the
  // results are compared with paths built on it.
  const auto root = std::filesystem::canonical(m_Dir / "pub");
  EXPECT_EQ(ResolveServedPath(root, "/lua/main.lua"), root / "lua" / "main.lua");
  EXPECT_EQ(ResolveServedPath(root, "/"), root);
  EXPECT_FALSE(ResolveServedPath(root, "/a/../../x"));
  // The length of 4 keeps the zero byte and the "b" in the string; without it the path would be
  // just "/a".
  EXPECT_FALSE(ResolveServedPath(root, std::string("/a\0b", 4)));
}

// A server on a free port in a thread of its own; the test stops it with SIGTERM.
struct BackgroundServer {
  // The constructor returns once the port is known or about 5 s have passed, so callers check for
  // a port of 0.
  explicit BackgroundServer(const std::filesystem::path& dir)
      : thread([this, dir] {
          // The code stays -1 until the server has returned, which lets a test tell running from
          // ended.
          code = RunServe({dir, 0, std::nullopt}, [this](int p) { port = p; });
        }) {
    for (int i = 0; i < 500 && port == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::atomic<int> port{0};
  std::atomic<int> code{-1};
  // Declared last because members are initialised in this order: the thread writes to port and
  // code, which must exist before it starts.
  std::thread thread;
};

TEST(ServeSignalTest, StopsOnSigterm) {
  morna_test::ScratchDir dir;
  std::filesystem::create_directories(dir / "pub");
  BackgroundServer server(dir / "pub");
  // This comes before the signal for a reason: with no server handling it, SIGTERM would end the
  // test program itself.
  ASSERT_NE(server.port, 0);
  std::raise(SIGTERM);
  for (int i = 0; i < 500 && server.code == -1; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(server.code, 0);
  server.thread.join();
  // The handler is put back afterwards.
  struct sigaction current {};
  // With no new action given, this only reads the current one.
  sigaction(SIGTERM, nullptr, &current);
  EXPECT_EQ(current.sa_handler, SIG_DFL);
}

// A second server on a port in use is refused: it must not share the port with the first.
TEST(ServeSignalTest, APortInUseIsRefused) {
  morna_test::ScratchDir dir;
  std::filesystem::create_directories(dir / "pub");
  BackgroundServer server(dir / "pub");
  ASSERT_NE(server.port, 0);
  testing::internal::CaptureStderr();
  // Runs on the test's own thread, so it has to return by itself; with a port of its own it would
  // serve on and block here.
  const int second = RunServe({dir / "pub", server.port, std::nullopt}, [](int) {});
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_EQ(second, 1);
  EXPECT_NE(errors.find("cannot listen on 127.0.0.1:" + std::to_string(server.port.load())),
            std::string::npos)
      << errors;
  // The first server must still handle the signal after the second was refused; its exit code of 0
  // shows that it stopped normally.
  std::raise(SIGTERM);
  server.thread.join();
  EXPECT_EQ(server.code, 0);
}

}  // namespace
}  // namespace app
