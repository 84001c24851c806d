/*
 * Drives WebRequest against an HTTP server that the fixture starts for each test. SetUp registers
 * routes that answer normally, fail, redirect, stall, trickle or break off, and a test picks one
 * by its path. Each test builds a request, sets its limits or headers before sending, and then
 * serves the network from its own thread until the request has ended; error, status and body are
 * read after that. The handlers run on the server's side at the same time, and the one flag that
 * both sides share is m_Release, which holds back the paced download.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "engine/net/web_request.h"
#include "tests/support/local_http_server.h"
#include "tests/support/request_pump.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

using morna_test::LocalHttpServer;
using morna_test::SendAndWait;

// GoogleTest builds a new fixture for each test, so the server, the release flag and the scratch
// folder start fresh and nothing carries over between tests.
class WebRequestHttpTest : public ::testing::Test {
 protected:
  // Routes go in before the server starts at the end, so no request can meet a half-filled table.
  void SetUp() override {
    auto& s = m_Http.server();
    s.Get("/hello", [](const httplib::Request&, httplib::Response& res) {
      res.set_header("X-Answer", "42");
      res.set_content("hello world", "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
      res.status = 404;
      res.set_content("no such file", "text/plain");
    });
    s.Get("/empty", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("", "application/octet-stream");
    });
    // The redirect answer has no body of its own, so a test sees "hello world" only if the client
    // follows it to /hello.
    s.Get("/redirect",
          [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/hello"); });
    s.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
      std::string headers;
      // A header the client did not send reads as an empty string, so it appears as "Expect=;" in
      // the answer. That lets a test prove that a header is absent as well as that one is present.
      for (const char* name : {"X-First", "X-Second", "Content-Type", "Expect"}) {
        headers += std::string(name) + "=" + req.get_header_value(name) + ";";
      }
      res.set_content(headers + "\n" + req.body, "text/plain");
    });
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      // One second is well past the 0.2 s limit of the timeout test, yet short enough for the
      // server to finish soon after a request is dropped.
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      res.set_content("late", "text/plain");
    });
    // Announces 1 MiB, sends 64 KiB and drops the connection: a server killed mid-download.
    s.Get("/dies", [](const httplib::Request&, httplib::Response& res) {
      // The provider is called again and again with the number of bytes sent so far. At offset 0
      // it sends 65536 of the announced 1048576 bytes; at offset 65536 it returns false, which
      // makes the server close the connection with the body incomplete.
      res.set_content_provider(1 << 20, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset >= 64 * 1024) {
                                   return false;
                                 }
                                 const std::string chunk(64 * 1024, 'x');
                                 sink.write(chunk.data(), chunk.size());
                                 return true;
                               });
    });
    // Sends 256 KiB in four pieces, waiting for the test's go-ahead after the first.
    s.Get("/paced", [this](const httplib::Request&, httplib::Response& res) {
      // The pieces start at offsets 0, 65536, 131072 and 196608. Only the first goes out at once,
      // so a test can look at a download that is certain to be unfinished.
      res.set_content_provider(256 * 1024, "application/octet-stream",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) {
                                   // The wait is bounded at 500 x 10 ms, about 5 s per piece, so a
                                   // test that fails before setting m_Release does not leave the
                                   // server thread waiting for good.
                                   for (int i = 0; i < 500 && !m_Release; ++i) {
                                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                                   }
                                 }
                                 const std::string chunk(64 * 1024, 'p');
                                 sink.write(chunk.data(), chunk.size());
                                 return true;
                               });
    });
    s.Get("/nocontent", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
    // Sends 1 KiB and then nothing for 3 s, keeping the connection open: a stalled server.
    s.Get("/stalls", [](const httplib::Request&, httplib::Response& res) {
      // The pause is longer than the 2.9 s that the limits test allows, so a request that ends in
      // time was ended by the client and not by this handler giving up.
      res.set_content_provider(1 << 20, "application/octet-stream",
                               [](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) {
                                   std::this_thread::sleep_for(std::chrono::seconds(3));
                                   return false;
                                 }
                                 const std::string chunk(1024, 's');
                                 sink.write(chunk.data(), chunk.size());
                                 return true;
                               });
    });
    // 100 KiB without an announced length.
    s.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
      // With no length announced the client can learn the size only by counting. Ten calls send
      // 10240 bytes each, and the call at offset 102400 ends the body with done(); returning true
      // alone would only ask for another call.
      res.set_chunked_content_provider("application/octet-stream",
                                       [](size_t offset, httplib::DataSink& sink) {
                                         if (offset >= 100 * 1024) {
                                           sink.done();
                                           return true;
                                         }
                                         const std::string chunk(10 * 1024, 'c');
                                         sink.write(chunk.data(), chunk.size());
                                         return true;
                                       });
    });
    m_Http.Start();
  }

  LocalHttpServer m_Http;
  // Atomic because the test thread sets it while a server thread polls it.
  std::atomic<bool> m_Release{false};
  morna_test::ScratchDir m_Dir;
};

// Serves the network between frames until `request` has ended (at most 5 s).
void ServeUntilDone(const std::shared_ptr<WebRequest>& request) {
  // Running out of time is not reported here: the function just returns, and the expectations
  // after the call fail instead.
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!request->isDone() && std::chrono::steady_clock::now() < limit) {
    // The wait is cut into slices of 20 ms so that isDone() is looked at again between them, even
    // if nothing happens on the network.
    WebRequest::ServeUntil(std::chrono::steady_clock::now() + std::chrono::milliseconds(20));
  }
}

// A request queued behind another goes on the wire once the first has succeeded, moved on by
// the wait between frames alone (no frame runs here). Behind a failure, or once released, it is
// never sent; behind one that has succeeded already it is sent at once.
TEST_F(WebRequestHttpTest, SendAfterSendsOnlyBehindASuccess) {
  auto first = WebRequest::Get(m_Http.Url("/hello"));
  auto second = WebRequest::Get(m_Http.Url("/empty"));
  first->Send();
  // The first request cannot have ended yet, because a request never finishes inside Send, so the
  // second has to stay queued.
  second->SendAfter(first);
  EXPECT_FALSE(second->isSent());
  ServeUntilDone(second);
  EXPECT_TRUE(first->succeeded());
  EXPECT_TRUE(second->succeeded());
  EXPECT_EQ(second->responseCode(), 200);

  auto late = WebRequest::Get(m_Http.Url("/hello"));
  // The first request has already succeeded, so there is nothing left to wait for and isSent() is
  // true without any serving in between.
  late->SendAfter(first);
  EXPECT_TRUE(late->isSent());
  ServeUntilDone(late);
  EXPECT_EQ(late->text(), "hello world");

  auto failing = WebRequest::Get(m_Http.Url("/missing"));
  auto behindFailure = WebRequest::Get(m_Http.Url("/hello"));
  auto okay = WebRequest::Get(m_Http.Url("/hello"));
  auto behindReleased = WebRequest::Get(m_Http.Url("/hello"));
  failing->Send();
  behindFailure->SendAfter(failing);
  okay->Send();
  behindReleased->SendAfter(okay);
  // Released while the request in front is still running, so the later success of that one finds a
  // waiter that must no longer be sent.
  behindReleased->Release();
  // Both front requests have to end before the checks below mean anything; until then a queued
  // request would be unsent in any case.
  ServeUntilDone(failing);
  ServeUntilDone(okay);
  EXPECT_FALSE(failing->error().empty());
  EXPECT_FALSE(behindFailure->isSent());
  EXPECT_TRUE(okay->succeeded());
  EXPECT_FALSE(behindReleased->isSent());
}

TEST_F(WebRequestHttpTest, GetReturnsBodyStatusHeadersAndFullProgress) {
  auto request = WebRequest::Get(m_Http.Url("/hello"));
  EXPECT_FALSE(request->isSent());
  request->Send();
  EXPECT_FALSE(request->isDone());  // never inside Send
  ASSERT_TRUE(morna_test::PumpUntil([&] { return request->isDone(); }));
  EXPECT_EQ(request->error(), "");
  EXPECT_TRUE(request->succeeded());
  EXPECT_EQ(request->responseCode(), 200);
  EXPECT_EQ(request->text(), "hello world");
  // "hello world" is 11 bytes long, the same number that the size limit test uses as its boundary.
  EXPECT_EQ(request->downloadedBytes(), 11u);
  EXPECT_EQ(request->downloadProgress(), 1.0f);
  // The server wrote the name as X-Answer, so this lookup also shows that letter case does not
  // matter.
  EXPECT_EQ(request->GetResponseHeader("x-answer"), "42");
  EXPECT_EQ(WebRequest::activeCount(), 0u);

  auto redirected = WebRequest::Get(m_Http.Url("/redirect"));
  ASSERT_TRUE(SendAndWait(redirected));
  // The status is that of the last answer, not of the redirect that led to it.
  EXPECT_EQ(redirected->responseCode(), 200);
  EXPECT_EQ(redirected->text(), "hello world");
}

TEST_F(WebRequestHttpTest, FailuresGiveAnErrorText) {
  auto missing = WebRequest::Get(m_Http.Url("/missing"));
  ASSERT_TRUE(SendAndWait(missing));
  // An answer with an error status counts as a failure although the transfer itself worked, and
  // the status line becomes the error text.
  EXPECT_EQ(missing->error(), "HTTP/1.1 404 Not Found");
  EXPECT_EQ(missing->responseCode(), 404);
  EXPECT_EQ(missing->text(), "no such file");  // the error page is kept

  // A port nobody listens on: the server's port once it has stopped.
  LocalHttpServer gone;
  gone.Start();
  const std::string url = gone.Url("/x");
  gone.Stop();
  auto refused = WebRequest::Get(url);
  ASSERT_TRUE(SendAndWait(refused));
  EXPECT_NE(refused->error().find("Cannot connect to destination host"), std::string::npos)
      << refused->error();
  // No answer ever arrived, so there is no status to report and the code stays 0. This tells a
  // failed connection from an HTTP error.
  EXPECT_EQ(refused->responseCode(), 0);

  // An address scheme without support must still end the request with an error, otherwise a caller
  // waiting for isDone() would hang.
  auto unsupported = WebRequest::Get("gopher://127.0.0.1/x");
  ASSERT_TRUE(SendAndWait(unsupported));
  EXPECT_NE(unsupported->error(), "");
}

TEST_F(WebRequestHttpTest, TimeLimitEndsTheRequest) {
  auto request = WebRequest::Get(m_Http.Url("/slow"));
  request->setTimeout(0.2);
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(SendAndWait(request));
  // The error text proves that the limit struck: had the request waited for the answer after 1 s,
  // it would have ended without an error.
  EXPECT_EQ(request->error(), "Request timeout");
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
}

TEST_F(WebRequestHttpTest, LimitsOnStatusSpeedAndSizeFailTheRequest) {
  // Each row gives a path, a function that sets the limit under test, and the expected outcome.
  // The lambdas capture nothing, which is what lets them convert to plain function pointers.
  const struct {
    const char* path;
    void (*setUp)(WebRequest&);
    const char* error;  // a part of the error text; "" for success
  } cases[] = {
      {"/hello", [](WebRequest& r) { r.setRequiredStatus(200); }, ""},
      {"/nocontent", [](WebRequest&) {}, ""},
      {"/nocontent", [](WebRequest& r) { r.setRequiredStatus(200); },
       "unexpected answer HTTP/1.1 204"},
      {"/stalls", [](WebRequest& r) { r.setLowSpeedLimit(64 * 1024, 1.0); }, "Request timeout"},
      {"/hello", [](WebRequest& r) { r.setMaxBodyBytes(11); }, ""},
      // Announced too long: refused before the body; sent too long: cut when it passes.
      {"/hello", [](WebRequest& r) { r.setMaxBodyBytes(10); }, "larger than the limit of 10 bytes"},
      {"/chunked", [](WebRequest& r) { r.setMaxBodyBytes(50000); }, "larger than the limit"},
  };
  // The size limit is inclusive: the 11 bytes of /hello pass with a limit of 11 and fail with 10.
  // A 204 passes by default and fails only when status 200 is required.
  for (const auto& c : cases) {
    auto request = WebRequest::Get(m_Http.Url(c.path));
    c.setUp(*request);
    request->setConnectTimeout(5);
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(SendAndWait(request)) << c.path;
    // Success rows need an exact comparison, since searching for an empty part would succeed in
    // any error text.
    if (std::string(c.error).empty()) {
      EXPECT_EQ(request->error(), "") << c.path;
    } else {
      EXPECT_NE(request->error().find(c.error), std::string::npos)
          << c.path << ": " << request->error();
    }
    // The bound lies just under the 3 s pause of /stalls, so that row passes only if the low speed
    // limit ended the request first.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2900)) << c.path;
  }
  // A download to a file over the limit leaves no file.
  auto download = WebRequest::Get(m_Http.Url("/chunked"));
  // The body is 102400 bytes with no announced length, so the limit strikes when part of the data
  // has already arrived. The empty listing then shows that neither the target nor a temporary file
  // stayed behind.
  download->setMaxBodyBytes(50000);
  download->setDownloadFile(m_Dir / "chunked.bin");
  ASSERT_TRUE(SendAndWait(download));
  EXPECT_FALSE(download->error().empty());
  EXPECT_EQ(morna_test::Listing(m_Dir.path()), "");
}

TEST_F(WebRequestHttpTest, PostSendsTheRawBodyAndHeadersInOrder) {
  // The body is 3007 bytes, 3000 letters and 7 of JSON, and the echo must return it unchanged.
  auto request = WebRequest::Post(m_Http.Url("/echo"), std::string(3000, 'b') + "{\"a\":1}");
  request->SetRequestHeader("X-First", "1");
  request->SetRequestHeader("X-Second", "2");
  request->SetRequestHeader("x-first", "one");               // replaced in its place
  request->SetRequestHeader("X-Bad", "a\r\nX-Injected: 1");  // refused
  // Four calls leave two headers: the third call replaced the first header's value, and the fourth
  // was dropped because a line break in a value would start a header of its own. The replaced
  // entry keeps its first spelling, X-First.
  ASSERT_EQ(request->requestHeaders().size(), 2u);
  EXPECT_EQ(request->requestHeaders()[0], (WebRequest::Header{"X-First", "one"}));
  ASSERT_TRUE(SendAndWait(request));
  ASSERT_EQ(request->error(), "");
  // No content type of the client's own and no 100-continue, however large the body.
  EXPECT_EQ(request->text(), "X-First=one;X-Second=2;Content-Type=;Expect=;\n" +
                                 std::string(3000, 'b') + "{\"a\":1}");

  request->SetRequestHeader("X-Late", "refused after Send");
  EXPECT_EQ(request->requestHeaders().size(), 2u);
}

TEST_F(WebRequestHttpTest, ProgressMovesBetweenZeroAndOne) {
  auto request = WebRequest::Get(m_Http.Url("/paced"));
  request->Send();
  // After 65536 of 262144 bytes the server holds the rest back, so the request stands at a quarter
  // of its body while the checks below run.
  ASSERT_TRUE(morna_test::PumpUntil([&] { return request->downloadedBytes() >= 64 * 1024; }));
  EXPECT_FALSE(request->isDone());
  EXPECT_EQ(request->expectedLength(), 256u * 1024u);
  EXPECT_GT(request->downloadProgress(), 0.0f);
  EXPECT_LT(request->downloadProgress(), 1.0f);
  // Lets the remaining three pieces through; without it each would wait out its 5 s.
  m_Release = true;
  ASSERT_TRUE(morna_test::PumpUntil([&] { return request->isDone(); }));
  EXPECT_EQ(request->error(), "");
  EXPECT_EQ(request->downloadedBytes(), 256u * 1024u);
}

TEST_F(WebRequestHttpTest, AbortAndReleaseEndARunningRequest) {
  auto request = WebRequest::Get(m_Http.Url("/paced"));
  request->Send();
  // Waiting for the first bytes makes sure that Abort meets a transfer in progress and not one
  // that is still connecting.
  ASSERT_TRUE(morna_test::PumpUntil([&] { return request->downloadedBytes() > 0; }));
  request->Abort();
  // Abort ends the request within the call: it is done, carries its error and is no longer
  // counted, with no further pumping.
  EXPECT_TRUE(request->isDone());
  EXPECT_EQ(request->error(), "Request aborted");
  EXPECT_EQ(WebRequest::activeCount(), 0u);
  // Frees the handler of the aborted download from its wait loop.
  m_Release = true;

  auto released = WebRequest::Get(m_Http.Url("/slow"));
  released->Send();
  released->Release();
  EXPECT_TRUE(released->isDone());
  EXPECT_EQ(released->text(), "");
  // Dropping a request that was never sent, or one still running, is clean too.
  WebRequest::Get(m_Http.Url("/hello"));
  // The only pointer the test holds goes away at the end of this statement, while the request is
  // running. The pump then checks that the active count falls back to zero.
  WebRequest::Get(m_Http.Url("/slow"))->Send();
  ASSERT_TRUE(morna_test::PumpUntil([] { return WebRequest::activeCount() == 0; }, 5.0));
}

TEST_F(WebRequestHttpTest, DownloadFileReplacesItsTargetOnlyOnSuccess) {
  const auto target = m_Dir / "bundle.bin";
  morna_test::WriteRaw(target, "old");

  const struct {
    const char* path;
    bool replaced;
    const char* content;
  } cases[] = {{"/missing", false, ""},
               {"/dies", false, ""},
               {"/empty", true, ""},
               {"/hello", true, "hello world"}};
  for (const auto& c : cases) {
    // An earlier row may have replaced the file, so each row starts again from "old".
    morna_test::WriteRaw(target, "old");
    auto request = WebRequest::Get(m_Http.Url(c.path));
    request->setDownloadFile(target);
    ASSERT_TRUE(SendAndWait(request)) << c.path;
    // Replacement and success go together. An empty body is a success too, so /empty leaves an
    // empty file, while the broken transfer of /dies keeps "old".
    EXPECT_EQ(request->error().empty(), c.replaced) << c.path << ": " << request->error();
    EXPECT_EQ(morna_test::ReadAll(target), c.replaced ? c.content : "old") << c.path;
    EXPECT_EQ(request->text(), "");                                        // streamed, not kept
    EXPECT_EQ(morna_test::Listing(m_Dir.path()), "bundle.bin") << c.path;  // no temporary left
  }

  // A check that refuses the file fails the request with its reason.
  morna_test::WriteRaw(target, "old");
  auto checked = WebRequest::Get(m_Http.Url("/hello"));
  checked->setDownloadFile(target, [](const std::filesystem::path& downloaded) -> engine::Status {
    // The check refuses exactly when it sees the complete body. The expected error therefore
    // proves that it ran on the finished download, and "old" below proves that it ran before the
    // target was replaced.
    if (morna_test::ReadAll(downloaded) == "hello world") {
      return engine::Fail("checksum mismatch");
    }
    return engine::Ok();
  });
  ASSERT_TRUE(SendAndWait(checked));
  EXPECT_EQ(checked->error(), "checksum mismatch");
  EXPECT_EQ(morna_test::ReadAll(target), "old");

  // A folder that does not exist is a failed request, not a crash or a stall.
  auto nowhere = WebRequest::Get(m_Http.Url("/hello"));
  nowhere->setDownloadFile(m_Dir / "no" / "such" / "folder.bin");
  ASSERT_TRUE(SendAndWait(nowhere));
  EXPECT_NE(nowhere->error().find("cannot write"), std::string::npos) << nowhere->error();
}

}  // namespace
}  // namespace engine
