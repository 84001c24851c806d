// https:// peers are verified: a server whose certificate no trusted authority signed is
// refused, and nothing of its answer reaches the caller.
#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <string>
#include <thread>

#include "engine/net/web_request.h"
#include "tests/support/self_signed_https_server.h"

namespace engine {
namespace {

TEST(CertificateTest, SelfSignedServerIsRefused) {
  morna_test::SelfSignedHttpsServer server;
  if (!server.Make()) {
    GTEST_SKIP() << "the openssl tool is needed to make a certificate";
  }
  server.server().Get("/secret", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("should not arrive", "text/plain");
  });
  ASSERT_TRUE(server.Start());

  auto request = WebRequest::Get(server.Url("/secret"));
  request->setTimeout(10);
  request->Send();
  for (int i = 0; i < 10000 && !request->isDone(); ++i) {
    WebRequest::PollAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  server.Stop();

  ASSERT_TRUE(request->isDone());
  EXPECT_NE(request->error().find("Unable to complete SSL connection"), std::string::npos)
      << request->error();
  EXPECT_EQ(request->text(), "");
}

}  // namespace
}  // namespace engine
