// WebRequest: one HTTP(S) GET or POST, or one read of a local file (file://) or of an entry in
// a zip archive (jar:file://ARCHIVE!/ENTRY, the packed content of an Android application).
// Requests run in the background and are polled once per frame at the start of the frame (the
// poll is installed on the frame driver the first time a request is sent), so a routine waits
// for one with
//
//   auto request = WebRequest::Get(url);
//   request->setTimeout(8);
//   request->Send();
//   co_await WaitForRequest(request);
//   if (request->error().empty()) Use(request->text());
//
// A request finishes at the earliest in the poll after Send. Certificates of https:// servers
// are verified against the system's CA bundle; redirects are followed (http and https only; a
// request to an https:// address follows https:// redirects only, never a downgrade).
// Main thread only.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/common/result.h"
#include "engine/files/atomic_file.h"
#include "engine/loop/routine.h"

namespace engine {

namespace net {
class RequestPoller;
class Transfer;
class CurlTransfer;
class LocalTransfer;
}  // namespace net

class WebRequest : public std::enable_shared_from_this<WebRequest> {
 public:
  enum class Method { Get, Post };
  using Header = std::pair<std::string, std::string>;
  // Checks a downloaded file before it replaces the target; a failure refuses it (the request
  // then fails with that error text).
  using FileCheck = std::function<Status(const std::filesystem::path& downloaded)>;

  static std::shared_ptr<WebRequest> Get(std::string url);
  // A POST with `body` sent as raw bytes. No content type is added: set one with
  // SetRequestHeader if the server needs it.
  static std::shared_ptr<WebRequest> Post(std::string url, std::string body);

  WebRequest(Method method, std::string url);
  ~WebRequest();  // a running transfer is cancelled
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& url() const { return m_Url; }
  Method method() const { return m_Method; }

  // ---- set-up, before Send (later calls are refused with an error line) ----
  // Sets a header; a header of the same name (any letter case) is replaced in its place,
  // otherwise it is added after the others. Headers are sent in this order.
  void SetRequestHeader(std::string_view name, std::string_view value);
  const std::vector<Header>& requestHeaders() const { return m_Headers; }
  void setBody(std::string body);
  const std::string& body() const { return m_Body; }
  // The time limit for the whole request in seconds; 0 (the default) for none.
  void setTimeout(double seconds);
  double timeout() const { return m_Timeout; }
  // The time limit for reaching the server in seconds; 0 (the default) for curl's own.
  void setConnectTimeout(double seconds);
  double connectTimeout() const { return m_ConnectTimeout; }
  // Fails the request (with "Request timeout") once it has moved fewer than `bytesPerSecond`
  // bytes per second for `seconds` seconds in a row; 0 bytes (the default) for no limit.
  void setLowSpeedLimit(std::uint32_t bytesPerSecond, double seconds);
  // Fails the request once its body (announced or received) exceeds `bytes`; 0 for no limit.
  void setMaxBodyBytes(std::uint64_t bytes);
  std::uint64_t maxBodyBytes() const { return m_MaxBodyBytes; }
  // Only an answer with this HTTP status counts as success; any other (a 204, a 304, a
  // redirect that was not followed) fails with its status line. Unset: any status below 400.
  void setRequiredStatus(long status);
  // Streams the body into `file` instead of memory. It is written to a temporary file next to
  // `file` (whose folder must exist) and renamed over `file` only when the request succeeds
  // and `check` (if given) accepts it; otherwise `file` is left as it was. `durability` says
  // how far the data is pushed before the rename (to the disk by default).
  void setDownloadFile(std::filesystem::path file, FileCheck check = {},
                       Durability durability = Durability::Disk);
  const std::optional<std::filesystem::path>& downloadFile() const { return m_DownloadFile; }
  // Called once the download file has replaced its target, before the request counts as done
  // (in the poll that finishes it, which may run between frames): for a record that must never
  // lag the file on the disk. Set before Send; an exception from it is logged.
  void setOnFilePlaced(std::function<void()> placed);

  // Starts the request. Sending twice is refused with an error line.
  void Send();
  // Sends this request the moment `previous` (sent already) has succeeded, checks of its
  // download file included, at once if it has; the network layer does it, so no frame passes
  // between the two. If `previous` fails, is aborted or released, or this one is released
  // first, this one is never sent. Keeps one request of a list on the wire at a time.
  void SendAfter(const std::shared_ptr<WebRequest>& previous);

  // ---- state and result ----
  bool isSent() const { return m_Sent; }
  // True once the request has ended: completed, failed, timed out or aborted.
  bool isDone() const { return m_Done; }
  // 0 to 1: received bytes over the announced length (0 while the length is unknown); 1 once
  // the request has completed.
  float downloadProgress() const;
  std::uint64_t downloadedBytes() const { return m_Received; }
  // The announced length of the body, when the server (or the file) gave one.
  std::optional<std::uint64_t> expectedLength() const { return m_ExpectedLength; }
  // The HTTP status (200 for a local file that was read; 0 before an answer or on a failure
  // without one).
  long responseCode() const { return m_Status; }
  // Empty on success. Otherwise why the request failed: the network's or the file's error, a
  // time-out ("Request timeout"), an HTTP status of 400 or more ("HTTP/1.1 404 Not Found"),
  // or "Request aborted".
  const std::string& error() const { return m_Error; }
  bool succeeded() const { return m_Done && m_Error.empty(); }
  // The body received (empty when streaming to a file).
  const std::string& text() const { return m_ResponseBody; }
  std::span<const std::uint8_t> data() const {
    return {reinterpret_cast<const std::uint8_t*>(m_ResponseBody.data()), m_ResponseBody.size()};
  }
  // A response header by name (any letter case); the last one if it came several times.
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const std::vector<Header>& responseHeaders() const { return m_ResponseHeaders; }

  // Cancels a running request (it ends at once with "Request aborted"); nothing for one that
  // has ended.
  void Abort();
  // Cancels a running request and frees what it holds (body, headers). The request stays a
  // valid object whose isDone() is true.
  void Release();

  // ---- the poll ----
  // Moves every running request on; the frame calls it at the start of each frame. Loops
  // that do not run frames (tools, benchmarks) call it themselves.
  static void PollAll();
  // Requests sent and not yet ended.
  static std::size_t activeCount();
  // Waits until `deadline`, moving running requests on whenever the network has something for
  // them (it sleeps while nothing comes): for a frame loop's wait between frames. Requests
  // only change state here (nothing is called back), so no game code runs.
  static void ServeUntil(std::chrono::steady_clock::time_point deadline);

 private:
  friend class net::RequestPoller;
  friend class net::Transfer;
  friend class net::CurlTransfer;
  friend class net::LocalTransfer;

  void Finish(long status, std::string error);
  void ResetResult();

  Method m_Method;
  std::string m_Url;
  std::vector<Header> m_Headers;
  std::string m_Body;
  double m_Timeout = 0.0;
  double m_ConnectTimeout = 0.0;
  std::uint32_t m_LowSpeedBytes = 0;
  double m_LowSpeedSeconds = 0.0;
  std::uint64_t m_MaxBodyBytes = 0;
  std::optional<long> m_RequiredStatus;
  std::optional<std::filesystem::path> m_DownloadFile;
  FileCheck m_FileCheck;
  std::function<void()> m_OnFilePlaced;
  Durability m_Durability = Durability::Disk;

  bool m_Sent = false;
  bool m_Done = false;
  long m_Status = 0;
  std::string m_Error;
  std::uint64_t m_Received = 0;
  std::optional<std::uint64_t> m_ExpectedLength;
  std::string m_ResponseBody;
  std::vector<Header> m_ResponseHeaders;
  std::unique_ptr<net::Transfer> m_Transfer;  // while running
  std::shared_ptr<WebRequest> m_Next;         // sent when this one succeeds (SendAfter)
  bool m_Released = false;
};

// The wait a routine gives to sleep until `request` has ended.
WaitUntil WaitForRequest(std::shared_ptr<WebRequest> request);

}  // namespace engine
