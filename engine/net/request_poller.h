// RequestPoller: the requests that are running and the one curl multi handle that carries the
// network ones. Poll moves them all on; it runs as a BeginFrame hook of the frame driver,
// installed again on the next Send if the frame driver was reset in between. Internal to
// engine/net: everyone else goes through WebRequest.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

namespace engine {
class WebRequest;
}

namespace engine::net {

class RequestPoller {
 public:
  // The process's poller (created on first use).
  static RequestPoller& Instance();
  // False once the process is shutting down (the poller is gone).
  static bool Alive();

  RequestPoller();
  ~RequestPoller();
  RequestPoller(const RequestPoller&) = delete;
  RequestPoller& operator=(const RequestPoller&) = delete;

  // Starts a request (the poller keeps it alive until it ends). "" or why it cannot start.
  void Start(const std::shared_ptr<WebRequest>& request);
  // Drops a request that ended or was aborted (its transfer must be gone or going).
  void Forget(WebRequest& request);
  void Poll();
  // Sleeps until `deadline`, polling whenever a network transfer has data (WebRequest::ServeUntil).
  void ServeUntil(std::chrono::steady_clock::time_point deadline);
  std::size_t activeCount() const { return m_Active.size(); }
  CURLM* multi() const { return m_Multi; }

 private:
  void EnsureFrameHook();
  void FinishCurl(CURL* easy, CURLcode code);

  CURLM* m_Multi = nullptr;
  std::vector<std::shared_ptr<WebRequest>> m_Active;
  bool m_Polling = false;
};

}  // namespace engine::net
