#include "engine/net/request_poller.h"

#include <algorithm>
#include <thread>

#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/net/local_source.h"
#include "engine/net/transfer.h"
#include "engine/net/url_text.h"
#include "engine/net/web_request.h"

namespace engine::net {
namespace {

// Local reads one poll may do across all requests, so a frame stays short.
constexpr std::size_t kLocalBytesPerPoll = 32u << 20;

RequestPoller* s_Poller = nullptr;

std::string CurlFailureText(CURLcode code, const char* detail) {
  std::string text;
  switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
      return "Request timeout";
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      text = "Cannot resolve destination host";
      break;
    case CURLE_COULDNT_CONNECT:
      text = "Cannot connect to destination host";
      break;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
      text = "Unable to complete SSL connection";
      break;
    case CURLE_TOO_MANY_REDIRECTS:
      text = "Redirect limit exceeded";
      break;
    case CURLE_UNSUPPORTED_PROTOCOL:
      text = "Unsupported protocol";
      break;
    default:
      text = curl_easy_strerror(code);
      break;
  }
  if (detail != nullptr && *detail != '\0') {
    text += " (";
    text += detail;
    text += ")";
  }
  return text;
}

}  // namespace

RequestPoller& RequestPoller::Instance() {
  static RequestPoller poller;
  return poller;
}

bool RequestPoller::Alive() {
  return s_Poller != nullptr;
}

RequestPoller::RequestPoller() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  m_Multi = curl_multi_init();
  s_Poller = this;
}

RequestPoller::~RequestPoller() {
  // Shutting down: end what still runs without calling anyone back.
  auto active = std::move(m_Active);
  for (auto& request : active) {
    request->Abort();
  }
  s_Poller = nullptr;
  ClearArchiveCache();
  if (m_Multi != nullptr) {
    curl_multi_cleanup(m_Multi);
  }
  curl_global_cleanup();
}

void RequestPoller::EnsureFrameHook() {
  Runtime::EnsureHook(FramePhase::BeginFrame, &WebRequest::PollAll);
}

void RequestPoller::Start(const std::shared_ptr<WebRequest>& request) {
  EnsureFrameHook();
  m_Active.push_back(request);
  auto* curl = dynamic_cast<CurlTransfer*>(request->m_Transfer.get());
  if (curl != nullptr && curl->handle() != nullptr) {
    curl_multi_add_handle(m_Multi, curl->handle());
    // Put the request on the wire now rather than at the next poll: one frame less per request.
    int running = 0;
    curl_multi_perform(m_Multi, &running);
  }
}

void RequestPoller::Forget(WebRequest& request) {
  auto* curl = dynamic_cast<CurlTransfer*>(request.m_Transfer.get());
  if (curl != nullptr && curl->handle() != nullptr) {
    curl_multi_remove_handle(m_Multi, curl->handle());
  }
  // The request keeps itself alive while it finishes (WebRequest::Finish), so dropping the
  // poller's reference here is safe.
  std::erase_if(m_Active, [&](const auto& r) { return r.get() == &request; });
}

void RequestPoller::FinishCurl(CURL* easy, CURLcode code) {
  CurlTransfer* transfer = nullptr;
  curl_easy_getinfo(easy, CURLINFO_PRIVATE, &transfer);
  if (transfer == nullptr) {
    return;
  }
  WebRequest& request = transfer->request();
  long status = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
  std::string error;
  if (code == CURLE_WRITE_ERROR && !transfer->sinkError().empty()) {
    error = transfer->sinkError();
  } else if (code == CURLE_FILESIZE_EXCEEDED) {
    error = transfer->BodyLimitText();
  } else if (code != CURLE_OK) {
    error = CurlFailureText(code, transfer->errorBuffer);
  } else if (status >= 400 || (request.m_RequiredStatus && status != *request.m_RequiredStatus)) {
    error =
        transfer->statusLine().empty() ? "HTTP " + std::to_string(status) : transfer->statusLine();
    if (status < 400) {
      error = "unexpected answer " + error;
    }
  }
  request.Finish(status, std::move(error));
}

void RequestPoller::ServeUntil(std::chrono::steady_clock::time_point deadline) {
  using Clock = std::chrono::steady_clock;
  for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
    if (m_Polling) {
      std::this_thread::sleep_until(deadline);  // called from inside a poll: only wait
      return;
    }
    // Rounded up, so that the wait never ends before the deadline and spins.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    const int timeout = static_cast<int>(std::min<long long>(left, 1000));
    // With no transfer in it, the multi handle just sleeps for the timeout.
    curl_multi_poll(m_Multi, nullptr, 0, timeout, nullptr);
    if (!m_Active.empty()) {
      Poll();
    }
  }
}

void RequestPoller::Poll() {
  if (m_Active.empty() || m_Polling) {
    TrimArchiveCache();
    return;
  }
  m_Polling = true;
  int running = 0;
  curl_multi_perform(m_Multi, &running);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(m_Multi, &queued)) {
    if (msg->msg == CURLMSG_DONE) {
      FinishCurl(msg->easy_handle, msg->data.result);
    }
  }

  // Local reads and time limits. A copy, since finishing a request changes the list.
  std::vector<std::shared_ptr<WebRequest>> snapshot = m_Active;
  std::size_t budget = kLocalBytesPerPoll;
  const auto now = std::chrono::steady_clock::now();
  for (const auto& request : snapshot) {
    auto* local = dynamic_cast<LocalTransfer*>(request->m_Transfer.get());
    if (local == nullptr || request->isDone()) {
      continue;
    }
    if (request->timeout() > 0.0 &&
        std::chrono::duration<double>(now - local->startTime()).count() > request->timeout()) {
      request->Finish(0, "Request timeout");
      continue;
    }
    std::size_t used = 0;
    if (local->Step(std::max<std::size_t>(budget, 1), used)) {
      const std::string failure = local->failure();
      request->Finish(failure.empty() ? 200 : 0, failure);
    }
    budget = used >= budget ? 0 : budget - used;
  }
  m_Polling = false;
  TrimArchiveCache();
}

}  // namespace engine::net
