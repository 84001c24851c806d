/*
 * Holds the settings of one request, starts its transfer and records how it ended. Set-up calls
 * store values until Send, which picks a network or a local transfer by scheme and hands the
 * request to the shared RequestPoller. When the transfer cannot be prepared or opened, a
 * LocalTransfer carrying the error text takes its place, so the failure arrives through the poll.
 * Finish closes the body, fixes status and error, drops the transfer and sends the request queued
 * by SendAfter. m_Sent closes the set-up, and m_Done lets a request end only once.
 */
#include "engine/net/web_request.h"

#include <algorithm>
#include <thread>

#include "engine/common/text.h"
#include "engine/log/log.h"
#include "engine/net/request_poller.h"
#include "engine/net/transfer.h"
#include "engine/net/url_text.h"

namespace engine {
namespace {

// NUL counts too, since a C string ends there and the header would be cut short.
bool HasLineBreak(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos ||
         text.find('\0') != std::string_view::npos;
}

}  // namespace

std::shared_ptr<WebRequest> WebRequest::Get(std::string url) {
  return std::make_shared<WebRequest>(Method::Get, std::move(url));
}

std::shared_ptr<WebRequest> WebRequest::Post(std::string url, std::string body) {
  auto request = std::make_shared<WebRequest>(Method::Post, std::move(url));
  request->m_Body = std::move(body);
  return request;
}

WebRequest::WebRequest(Method method, std::string url) : m_Method(method), m_Url(std::move(url)) {}

WebRequest::~WebRequest() {
  // The transfer keeps a reference to this request, so it is forgotten by the poller and destroyed
  // while the other members still exist.
  if (m_Transfer && net::RequestPoller::Alive()) {
    net::RequestPoller::Instance().Forget(*this);
  }
  m_Transfer.reset();
}

void WebRequest::SetRequestHeader(std::string_view name, std::string_view value) {
  if (m_Sent) {
    log::Error("WebRequest: headers cannot change after Send (" + m_Url + ")");
    return;
  }
  // A line break would let the value start a header (or a body) of its own.
  if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
      name.find(':') != std::string_view::npos) {
    log::Error("WebRequest: refused the malformed header \"" + std::string(name) + "\"");
    return;
  }
  for (auto& header : m_Headers) {
    if (text::EqualsIgnoreCase(header.first, name)) {
      header.second = std::string(value);
      return;
    }
  }
  m_Headers.emplace_back(std::string(name), std::string(value));
}

void WebRequest::setBody(std::string body) {
  if (m_Sent) {
    log::Error("WebRequest: the body cannot change after Send (" + m_Url + ")");
    return;
  }
  m_Body = std::move(body);
}

void WebRequest::setTimeout(double seconds) {
  if (m_Sent) {
    log::Error("WebRequest: the time limit cannot change after Send (" + m_Url + ")");
    return;
  }
  // Zero means no limit; a negative number or NaN fails the comparison and ends up there as well.
  m_Timeout = seconds > 0.0 ? seconds : 0.0;
}

void WebRequest::setConnectTimeout(double seconds) {
  if (m_Sent) {
    log::Error("WebRequest: the connect limit cannot change after Send (" + m_Url + ")");
    return;
  }
  m_ConnectTimeout = seconds > 0.0 ? seconds : 0.0;
}

void WebRequest::setLowSpeedLimit(std::uint32_t bytesPerSecond, double seconds) {
  if (m_Sent) {
    log::Error("WebRequest: the low-speed limit cannot change after Send (" + m_Url + ")");
    return;
  }
  // Both parts are needed: 100 bytes with 0 seconds stores 0 and 0, never half a limit.
  const bool on = bytesPerSecond > 0 && seconds > 0.0;
  m_LowSpeedBytes = on ? bytesPerSecond : 0;
  m_LowSpeedSeconds = on ? seconds : 0.0;
}

void WebRequest::setMaxBodyBytes(std::uint64_t bytes) {
  if (m_Sent) {
    log::Error("WebRequest: the body limit cannot change after Send (" + m_Url + ")");
    return;
  }
  m_MaxBodyBytes = bytes;
}

void WebRequest::setRequiredStatus(long status) {
  if (m_Sent) {
    log::Error("WebRequest: the required status cannot change after Send (" + m_Url + ")");
    return;
  }
  m_RequiredStatus = status;
}

void WebRequest::setDownloadFile(std::filesystem::path file, FileCheck check,
                                 Durability durability) {
  if (m_Sent) {
    log::Error("WebRequest: the download file cannot change after Send (" + m_Url + ")");
    return;
  }
  m_DownloadFile = std::move(file);
  m_FileCheck = std::move(check);
  m_Durability = durability;
}

void WebRequest::setOnFilePlaced(std::function<void()> placed) {
  if (m_Sent) {
    log::Error("WebRequest: the placed-file call cannot change after Send (" + m_Url + ")");
    return;
  }
  m_OnFilePlaced = std::move(placed);
}

void WebRequest::Send() {
  if (m_Sent) {
    log::Error("WebRequest: already sent (" + m_Url + ")");
    return;
  }
  // Set before the checks below, so a refused request also counts as sent and cannot be tried
  // again.
  m_Sent = true;
  // Without an owning shared_ptr, shared_from_this at the end would throw std::bad_weak_ptr. The
  // poller never gets this request, so it is marked done here and a routine waiting for it can go
  // on.
  if (weak_from_this().expired()) {
    log::Error("WebRequest: a request must be held by a std::shared_ptr to be sent (" + m_Url +
               ")");
    m_Done = true;
    m_Error = "Request not sent";
    return;
  }
  std::string problem;
  const net::UrlScheme scheme = net::SchemeOf(m_Url);
  if (scheme == net::UrlScheme::Http || scheme == net::UrlScheme::Https) {
    auto curl = std::make_unique<net::CurlTransfer>(*this);
    // The text is empty on success; any other text makes the code further down replace this curl
    // transfer.
    problem = curl->Prepare().error();
    m_Transfer = std::move(curl);
  } else if (scheme == net::UrlScheme::File || scheme == net::UrlScheme::JarFile) {
    std::unique_ptr<net::LocalSource> source;
    std::string openError;  // reported by the transfer at the first poll
    if (Result<net::LocalTarget> target = net::ParseLocalUrl(m_Url); !target) {
      openError = target.error();
    } else if (Result<std::unique_ptr<net::LocalSource>> opened =
                   net::LocalSource::Open(*target, scheme == net::UrlScheme::JarFile);
               !opened) {
      openError = opened.error();
    } else {
      source = std::move(*opened);
    }
    // After a failed parse or open, source is null and openError says why.
    m_Transfer = std::make_unique<net::LocalTransfer>(*this, std::move(source), openError);
  } else {
    m_Transfer = std::make_unique<net::LocalTransfer>(*this, nullptr,
                                                      "Unsupported protocol (" + m_Url + ")");
  }
  if (!problem.empty()) {
    // Fails at the first poll, like any other failure, so callers see one behaviour.
    m_Transfer = std::make_unique<net::LocalTransfer>(*this, nullptr, problem);
  }
  net::RequestPoller::Instance().Start(shared_from_this());
}

float WebRequest::downloadProgress() const {
  // A completed request reports 1 even if no length was announced; a failed one falls through and
  // keeps the fraction it had reached.
  if (m_Done && m_Error.empty()) {
    return 1.0f;
  }
  if (!m_ExpectedLength || *m_ExpectedLength == 0) {
    return 0.0f;
  }
  // 50 of 200 bytes give 0.25. The cap matters when more bytes are counted than were announced.
  return std::min(1.0f, static_cast<float>(static_cast<double>(m_Received) /
                                           static_cast<double>(*m_ExpectedLength)));
}

std::optional<std::string> WebRequest::GetResponseHeader(std::string_view name) const {
  for (auto it = m_ResponseHeaders.rbegin(); it != m_ResponseHeaders.rend(); ++it) {
    if (text::EqualsIgnoreCase(it->first, name)) {
      return it->second;
    }
  }
  return std::nullopt;
}

void WebRequest::Finish(long status, std::string error) {
  const auto self = weak_from_this().lock();  // the poller may hold the last reference
  if (m_Done) {
    return;
  }
  const bool success = error.empty();
  // Closed before m_Done is set: checking and committing a download file can still turn success
  // into failure, and that text then becomes m_Error.
  std::string bodyProblem = m_Transfer ? m_Transfer->CloseBody(success).error() : std::string();
  m_Status = status;
  m_Error = success ? std::move(bodyProblem) : std::move(error);
  m_Done = true;
  // The poller lets go first, while the transfer it drives still exists.
  if (net::RequestPoller::Alive()) {
    net::RequestPoller::Instance().Forget(*this);
  }
  m_Transfer.reset();
  // The next request of a list goes on the wire now, not when a frame next looks.
  if (std::shared_ptr<WebRequest> next = std::move(m_Next);
      next != nullptr && m_Error.empty() && !next->m_Sent && !next->m_Released) {
    // m_Next was moved out whatever the result, so a failed request also lets go of the one
    // waiting behind it.
    next->Send();
  }
}

void WebRequest::SendAfter(const std::shared_ptr<WebRequest>& previous) {
  if (previous == nullptr || !previous->m_Sent || previous.get() == this) {
    log::Error("WebRequest: SendAfter needs a request that was sent (" + m_Url + ")");
    return;
  }
  // Nothing is left to wait for. After a failure this request stays unsent, and its isDone() does
  // not turn true by itself.
  if (previous->m_Done) {
    if (previous->succeeded()) {
      Send();
    }
    return;
  }
  // The previous request now shares ownership, which keeps this one alive while it waits. There is
  // a single slot: a later call with the same previous request replaces the one in it.
  previous->m_Next = shared_from_this();
}

void WebRequest::Abort() {
  if (!m_Sent || m_Done) {
    return;
  }
  Finish(m_Status, "Request aborted");
}

void WebRequest::Release() {
  // Set even for a request not sent yet: Finish of the request before it reads this flag and then
  // skips it.
  m_Released = true;
  Abort();
  // Swapping with an empty string gives the memory back, where clear() would normally keep the
  // capacity. Abort has already ended any transfer that refers to this request.
  std::string().swap(m_ResponseBody);
  m_ResponseHeaders.clear();
  m_ResponseHeaders.shrink_to_fit();
  std::string().swap(m_Body);
}

void WebRequest::PollAll() {
  // Without a poller no request is running, so a frame costs just this test.
  if (net::RequestPoller::Alive()) {
    net::RequestPoller::Instance().Poll();
  }
}

void WebRequest::ServeUntil(std::chrono::steady_clock::time_point deadline) {
  if (!net::RequestPoller::Alive()) {
    std::this_thread::sleep_until(deadline);  // no request was ever sent: nothing to serve
    return;
  }
  net::RequestPoller::Instance().ServeUntil(deadline);
}

std::size_t WebRequest::activeCount() {
  return net::RequestPoller::Alive() ? net::RequestPoller::Instance().activeCount() : 0;
}

WaitUntil WaitForRequest(std::shared_ptr<WebRequest> request) {
  // The condition owns a share of the request, so the caller may drop its pointer during the wait.
  // A null request counts as ended.
  return WaitUntil{
      [request = std::move(request)] { return request == nullptr || request->isDone(); }};
}

}  // namespace engine
