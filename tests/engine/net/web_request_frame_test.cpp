// Web requests inside the frame loop: the poll runs at the start of each frame, and a routine
// waits for a request with WaitForRequest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/loop/loop.h"
#include "engine/net/web_request.h"
#include "tests/support/context_fixture.h"
#include "tests/support/local_http_server.h"
#include "tests/support/request_pump.h"
#include "tests/support/scratch_dir.h"

namespace engine {
namespace {

class Fetcher : public Component {
 public:
  std::vector<std::string> seen;
  Routine FetchAll(std::vector<std::string> urls) {
    for (const auto& url : urls) {
      auto request = WebRequest::Get(url);
      request->Send();
      co_await WaitForRequest(request);
      seen.push_back(request->error().empty() ? request->text() : "error");
      request->Release();
    }
  }
};

class WebRequestFrameTest : public morna_test::EngineTest {
 protected:
  // Steps frames until `done` or 10 s of wall time.
  template <class Pred>
  bool StepUntil(Pred done) {
    return morna_test::PumpUntil([&] {
      Runtime::Step(1.0 / 60.0);
      return done();
    });
  }
};

TEST_F(WebRequestFrameTest, RoutinesWaitForRequestsPolledByTheFrame) {
  morna_test::ScratchDir dir;
  morna_test::WriteRaw(dir / "one.txt", "1");
  morna_test::LocalHttpServer http;
  http.server().Get("/two", [](const httplib::Request&, httplib::Response& res) {
    res.set_content("2", "text/plain");
  });
  http.Start();

  auto& fetcher = SceneObject::Create("fetcher").AddComponent<Fetcher>();
  fetcher.StartRoutine(fetcher.FetchAll(
      {"file://" + (dir / "one.txt").string(), http.Url("/two"), http.Url("/absent")}));
  // Only frames move the requests: the test polls nothing itself.
  ASSERT_TRUE(StepUntil([&] { return fetcher.seen.size() == 3; }));
  EXPECT_EQ(fetcher.seen, (std::vector<std::string>{"1", "2", "error"}));

  // A reset of the frame driver drops its hooks; the next request puts the poll back.
  Runtime::Reset();
  auto again = WebRequest::Get("file://" + (dir / "one.txt").string());
  again->Send();
  ASSERT_TRUE(StepUntil([&] { return again->isDone(); }));
  EXPECT_EQ(again->text(), "1");
}

TEST_F(WebRequestFrameTest, LocalRequestFinishesInTheNextFrame) {
  morna_test::ScratchDir dir;
  morna_test::WriteRaw(dir / "a.txt", "a");
  auto request = WebRequest::Get("file://" + (dir / "a.txt").string());
  Runtime::Step(0.0);
  request->Send();
  EXPECT_FALSE(request->isDone());
  Runtime::Step(1.0 / 60.0);
  EXPECT_TRUE(request->isDone());
}

}  // namespace
}  // namespace engine
