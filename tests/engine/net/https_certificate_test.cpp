// https:// peers are verified: a server whose certificate no trusted authority signed is
// refused, and nothing of its answer reaches the caller.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/net/web_request.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

TEST(CertificateTest, SelfSignedServerIsRefused) {
  const morna_test::ScratchDir dir;
  const std::string cert = (dir / "cert.pem").string();
  const std::string key = (dir / "key.pem").string();
  const std::string make =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1"
      " -addext subjectAltName=IP:127.0.0.1 -keyout " +
      key + " -out " + cert + " >/dev/null 2>&1";
  if (std::system(make.c_str()) != 0) {
    GTEST_SKIP() << "the openssl tool is needed to make a certificate";
  }

  httplib::SSLServer server(cert.c_str(), key.c_str());
  server.set_keep_alive_timeout(0);
  server.Get("/secret", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("should not arrive", "text/plain");
  });
  const int port = server.bind_to_any_port("127.0.0.1");
  ASSERT_GT(port, 0);
  std::thread thread([&] { server.listen_after_bind(); });
  for (int i = 0; i < 500 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }

  auto request = WebRequest::Get("https://127.0.0.1:" + std::to_string(port) + "/secret");
  request->setTimeout(10);
  request->Send();
  for (int i = 0; i < 10000 && !request->isDone(); ++i) {
    WebRequest::PollAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.stop();
  thread.join();

  ASSERT_TRUE(request->isDone());
  EXPECT_NE(request->error().find("Unable to complete SSL connection"), std::string::npos)
      << request->error();
  EXPECT_EQ(request->text(), "");
}

}  // namespace
}  // namespace engine
