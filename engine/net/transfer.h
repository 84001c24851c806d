// The running part of a web request, inside engine/net only: where the body goes (memory or a
// file written atomically) and the two kinds of transfer, over the network (libcurl) and from
// a local file or archive entry. The poller drives them; WebRequest owns the one it runs.
#pragma once

#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

#include "engine/common/result.h"
#include "engine/files/atomic_file.h"
#include "engine/net/local_source.h"

namespace engine {
class WebRequest;
}

namespace engine::net {

class Transfer {
 public:
  explicit Transfer(WebRequest& request);
  virtual ~Transfer() = default;

  // Opens the download file if there is one and it is not open yet. Deliver and CloseBody call
  // it, so a request that fails early makes no file.
  Status OpenBody();
  // Takes received bytes. False on a write failure (see sinkError()).
  bool Deliver(const char* data, std::size_t size);
  // Ends the body: with `keep` a download file is checked and committed, else dropped.
  // Fails with the reason the file could not be kept.
  Status CloseBody(bool keep);
  const std::string& sinkError() const { return m_SinkError; }
  // The error text of a body over the request's limit.
  std::string BodyLimitText() const;

  std::chrono::steady_clock::time_point startTime() const { return m_Start; }
  WebRequest& request() const { return m_Request; }

 protected:
  WebRequest& m_Request;

 private:
  AtomicFileWriter m_File;
  bool m_BodyOpened = false;
  std::string m_SinkError;
  std::chrono::steady_clock::time_point m_Start;
};

// A network transfer on one curl easy handle, added to the poller's multi handle.
class CurlTransfer final : public Transfer {
 public:
  explicit CurlTransfer(WebRequest& request);
  ~CurlTransfer() override;

  // Builds the easy handle.
  Status Prepare();
  CURL* handle() const { return m_Easy; }
  // The status line last received ("HTTP/1.1 404 Not Found"), trimmed.
  const std::string& statusLine() const { return m_StatusLine; }

  // curl's callbacks.
  static std::size_t OnData(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, long long dlTotal, long long dlNow, long long ulTotal,
                        long long ulNow);

  char errorBuffer[256] = {};

 private:
  CURL* m_Easy = nullptr;
  curl_slist* m_HeaderList = nullptr;
  std::string m_EscapedUrl;
  std::string m_StatusLine;
};

// A read of a file or an archive entry, a chunk at a time.
class LocalTransfer final : public Transfer {
 public:
  LocalTransfer(WebRequest& request, std::unique_ptr<LocalSource> source, std::string openError);
  // Reads up to `budget` bytes. True once the transfer has ended (see failure()).
  bool Step(std::size_t budget, std::size_t& used);
  const std::string& failure() const { return m_Failure; }

 private:
  std::unique_ptr<LocalSource> m_Source;
  std::string m_Failure;
  bool m_Ended = false;
};

}  // namespace engine::net
