/*
 * Moves the body of a request from the network or a LocalSource into memory or a download file.
 * Both kinds of transfer pass their bytes to Deliver, which applies the size limit and picks the
 * destination, and CloseBody later commits or drops the file. The poller drives them: curl runs
 * the static callbacks while its multi handle is performed, and local transfers advance through
 * Step. Byte counts, headers and the expected length go straight into the WebRequest. Prepare has
 * to succeed before the curl handle is added to the multi handle.
 */
#include "engine/net/transfer.h"

#include <algorithm>
#include <string_view>

#include "engine/common/text.h"
#include "engine/log/log.h"
#include "engine/net/url_text.h"
#include "engine/net/web_request.h"

namespace engine::net {
namespace {

constexpr long kMaxRedirects = 10;
constexpr long kReceiveBuffer = 256 * 1024;

bool HasHeader(const std::vector<WebRequest::Header>& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(),
                     [&](const auto& h) { return text::EqualsIgnoreCase(h.first, name); });
}

// A header line without its line break and the spaces around it.
std::string_view TrimLine(std::string_view line) {
  // Only spaces go at the front, but line breaks too at the end, so the blank line that closes a
  // header block becomes empty.
  return text::TrimEnd(text::TrimStart(line, " "), "\r\n ");
}

}  // namespace

Transfer::Transfer(WebRequest& request)
    : m_Request(request), m_Start(std::chrono::steady_clock::now()) {}

// Returns Ok on every call after the first, even if that first open failed, so Ok alone does not
// prove that the file is open; CloseBody checks that itself.
Status Transfer::OpenBody() {
  if (!m_Request.m_DownloadFile || m_BodyOpened) {
    return Ok();
  }
  m_BodyOpened = true;  // once: after a failed write the file stays closed
  return m_File.Open(*m_Request.m_DownloadFile);
}

std::string Transfer::BodyLimitText() const {
  return "the answer is larger than the limit of " + std::to_string(m_Request.m_MaxBodyBytes) +
         " bytes";
}

// Returns false when the transfer must stop, with the reason in m_SinkError. For a network
// transfer the poller shows that reason in place of curl's general write error.
bool Transfer::Deliver(const char* data, std::size_t size) {
  // Tested before anything is stored, so a block that crosses the limit is dropped whole. With a
  // limit of 100 and 90 bytes received, 10 more are accepted and 20 are refused. A limit of 0
  // means none.
  if (m_Request.m_MaxBodyBytes > 0 && m_Request.m_Received + size > m_Request.m_MaxBodyBytes) {
    m_SinkError = BodyLimitText();
    return false;
  }
  if (m_Request.m_DownloadFile) {
    // The temporary file is made when the first bytes arrive, so that Send puts the request
    // on the wire without waiting for the file system.
    if (const Status opened = OpenBody(); !opened) {
      m_SinkError = opened.error();
      return false;
    }
    if (const Status written = m_File.Write(data, size); !written) {
      m_SinkError = written.error();
      return false;
    }
  } else {
    m_Request.m_ResponseBody.append(data, size);
  }
  // Counted only once the bytes have been stored.
  m_Request.m_Received += size;
  return true;
}

// The order matters: the file check sees the finished temporary file, Commit follows only if it
// accepts, and the placed-file call comes only after a successful commit.
Status Transfer::CloseBody(bool keep) {
  if (!m_Request.m_DownloadFile) {
    return Ok();
  }
  if (!keep) {
    m_File.Abort();
    return Ok();
  }
  // An empty body opens the file only now.
  if (Status opened = OpenBody(); !opened) {
    return opened;
  }
  // Catches a file that an earlier open or write failure left closed, which OpenBody above reports
  // as Ok.
  if (!m_File.isOpen()) {
    return Fail(m_File.error());
  }
  if (m_Request.m_FileCheck) {
    Status accepted;
    try {
      accepted = m_Request.m_FileCheck(m_File.temporaryPath());
    } catch (const std::exception& e) {
      // A check that throws counts as a refusal, with the exception's text as the reason.
      accepted = Fail(e.what());
    }
    if (!accepted) {
      m_File.Abort();
      return accepted;
    }
  }
  Status committed = m_File.Commit(m_Request.m_Durability);
  if (committed && m_Request.m_OnFilePlaced) {
    try {
      m_Request.m_OnFilePlaced();
    } catch (...) {
      // The file is already in place, so an exception here is logged and the transfer still counts
      // as a success.
      log::CurrentException("the placed-file call of " + m_Request.m_Url);
    }
  }
  return committed;
}

// ---- network ----

CurlTransfer::CurlTransfer(WebRequest& request) : Transfer(request) {}

// The header list is freed after the easy handle, which points to it. The handle must have left
// the multi handle by then; RequestPoller::Forget takes it out.
CurlTransfer::~CurlTransfer() {
  if (m_Easy != nullptr) {
    curl_easy_cleanup(m_Easy);
  }
  if (m_HeaderList != nullptr) {
    curl_slist_free_all(m_HeaderList);
  }
}

Status CurlTransfer::Prepare() {
  m_Easy = curl_easy_init();
  if (m_Easy == nullptr) {
    return Fail("Cannot start a network request");
  }
  m_EscapedUrl = EscapeUrlForTransfer(m_Request.url());
  curl_easy_setopt(m_Easy, CURLOPT_URL, m_EscapedUrl.c_str());
  // The poller reads this pointer back when curl reports the transfer done, and finds the request
  // through it. The object must therefore stay at the same address while the handle lives.
  curl_easy_setopt(m_Easy, CURLOPT_PRIVATE, this);
  // Keeps curl from using signals for its timeouts, which would affect the whole process.
  curl_easy_setopt(m_Easy, CURLOPT_NOSIGNAL, 1L);
  // curl writes its detailed message into this member, so the buffer has to live as long as the
  // handle.
  curl_easy_setopt(m_Easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(m_Easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may not take an https:// request to plain http://: the answer would then come
  // unverified from whoever sits on the way.
  curl_easy_setopt(m_Easy, CURLOPT_REDIR_PROTOCOLS_STR,
                   SchemeOf(m_Request.url()) == UrlScheme::Https ? "https" : "http,https");
  curl_easy_setopt(m_Easy, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(m_Easy, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(m_Easy, CURLOPT_BUFFERSIZE, kReceiveBuffer);
  // Peers are always verified (these are the defaults; stated so nobody turns them off).
  curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(m_Easy, CURLOPT_SSL_VERIFYHOST, 2L);
  if (m_Request.m_Timeout > 0.0) {
    // curl takes 0 as no time limit, so a tiny timeout is raised to 1 ms: 0.0004 s gives 0.4,
    // which the cast alone would cut to 0.
    curl_easy_setopt(m_Easy, CURLOPT_TIMEOUT_MS,
                     static_cast<long>(std::max(1.0, m_Request.m_Timeout * 1000.0)));
  }
  if (m_Request.m_ConnectTimeout > 0.0) {
    curl_easy_setopt(m_Easy, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(std::max(1.0, m_Request.m_ConnectTimeout * 1000.0)));
  }
  if (m_Request.m_LowSpeedBytes > 0) {
    curl_easy_setopt(m_Easy, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_Request.m_LowSpeedBytes));
    // Whole seconds only: 0.5 is raised to 1, since 0 would switch the check off. The transfer
    // ends when its speed stays below the limit for this long.
    curl_easy_setopt(m_Easy, CURLOPT_LOW_SPEED_TIME,
                     static_cast<long>(std::max(1.0, m_Request.m_LowSpeedSeconds)));
  }
  if (m_Request.m_MaxBodyBytes > 0) {
    // Refuses an announced length over the limit before any of the body arrives.
    curl_easy_setopt(m_Easy, CURLOPT_MAXFILESIZE_LARGE,
                     static_cast<curl_off_t>(m_Request.m_MaxBodyBytes));
  }
  curl_easy_setopt(m_Easy, CURLOPT_WRITEFUNCTION, &CurlTransfer::OnData);
  curl_easy_setopt(m_Easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(m_Easy, CURLOPT_HEADERFUNCTION, &CurlTransfer::OnHeader);
  curl_easy_setopt(m_Easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(m_Easy, CURLOPT_XFERINFOFUNCTION, &CurlTransfer::OnProgress);
  curl_easy_setopt(m_Easy, CURLOPT_XFERINFODATA, this);
  // curl calls the progress function only when this option is 0.
  curl_easy_setopt(m_Easy, CURLOPT_NOPROGRESS, 0L);

  const auto& headers = m_Request.m_Headers;
  for (const auto& [name, value] : headers) {
    // In curl's list "Name:" with nothing after it removes a header, while "Name;" sends it with
    // an empty value.
    const std::string line = value.empty() ? name + ";" : name + ": " + value;
    m_HeaderList = curl_slist_append(m_HeaderList, line.c_str());
  }
  if (!HasHeader(headers, "User-Agent")) {
    curl_easy_setopt(m_Easy, CURLOPT_USERAGENT, "morna");
  }
  if (m_Request.m_Method == WebRequest::Method::Post) {
    curl_easy_setopt(m_Easy, CURLOPT_POST, 1L);
    // The explicit size lets the body contain zero bytes, where curl would otherwise stop
    // counting.
    curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDSIZE_LARGE,
                     static_cast<curl_off_t>(m_Request.m_Body.size()));
    // curl keeps the pointer and makes no copy, so m_Body must not change or go away until the
    // transfer ends.
    curl_easy_setopt(m_Easy, CURLOPT_POSTFIELDS, m_Request.m_Body.data());
    // The body goes as it is: no content type of curl's own, no 100-continue round trip.
    if (!HasHeader(headers, "Content-Type")) {
      m_HeaderList = curl_slist_append(m_HeaderList, "Content-Type:");
    }
    if (!HasHeader(headers, "Expect")) {
      m_HeaderList = curl_slist_append(m_HeaderList, "Expect:");
    }
  }
  if (m_HeaderList != nullptr) {
    // Set after the last append, because the first append is what gives the list its head. curl
    // does not copy the list, so it is kept until the destructor.
    curl_easy_setopt(m_Easy, CURLOPT_HTTPHEADER, m_HeaderList);
  }
  return Ok();
}

std::size_t CurlTransfer::OnData(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  const std::size_t bytes = size * count;
  return transfer->Deliver(data, bytes) ? bytes : 0;  // 0 makes curl stop with a write error
}

// curl passes one complete header line per call. Returning any count other than the one received
// would end the transfer.
std::size_t CurlTransfer::OnHeader(char* data, std::size_t size, std::size_t count, void* self) {
  auto* transfer = static_cast<CurlTransfer*>(self);
  WebRequest& request = transfer->m_Request;
  const std::size_t bytes = size * count;
  const std::string_view line = TrimLine(std::string_view(data, bytes));
  if (line.starts_with("HTTP/")) {
    // A new response (after a redirect or a 100 Continue): start its headers afresh.
    transfer->m_StatusLine = std::string(line);
    request.m_ResponseHeaders.clear();
    request.m_ExpectedLength.reset();
    return bytes;
  }
  // Splits at the first colon, so later ones stay in the value: "X-Time: 10:30" gives "X-Time" and
  // "10:30". Lines without a colon are skipped, and a repeated header is kept once for each time
  // it arrives.
  const std::size_t colon = line.find(':');
  if (colon != std::string_view::npos && colon > 0) {
    request.m_ResponseHeaders.emplace_back(std::string(TrimLine(line.substr(0, colon))),
                                           std::string(TrimLine(line.substr(colon + 1))));
  }
  return bytes;
}

int CurlTransfer::OnProgress(void* self, long long dlTotal, long long dlNow, long long ulTotal,
                             long long ulNow) {
  (void)dlNow;
  (void)ulTotal;
  (void)ulNow;
  auto* transfer = static_cast<CurlTransfer*>(self);
  // curl reports 0 while the length is unknown; the expected length is then left as it is.
  if (dlTotal > 0) {
    transfer->m_Request.m_ExpectedLength = static_cast<std::uint64_t>(dlTotal);
  }
  // Any other value may make curl abort the transfer.
  return 0;
}

// ---- local ----

LocalTransfer::LocalTransfer(WebRequest& request, std::unique_ptr<LocalSource> source,
                             std::string openError)
    : Transfer(request), m_Source(std::move(source)), m_Failure(std::move(openError)) {
  // Without a source the transfer carries the open error, and the first Step ends it, so the
  // failure arrives through the poller like any other.
  if (m_Source) {
    m_Request.m_ExpectedLength = m_Source->size();
  }
}

// Returns true once the transfer has ended, well or badly; an empty failure text tells the two
// apart. The two early returns leave `used` untouched, so the caller has to set it to 0 first.
bool LocalTransfer::Step(std::size_t budget, std::size_t& used) {
  if (m_Ended) {
    return true;
  }
  if (!m_Source) {
    m_Ended = true;
    return true;
  }
  char buffer[64 * 1024];
  used = 0;
  // At least one block is read whatever the budget, so a request still advances when others have
  // spent the poll's share. The budget can be overshot by less than one buffer: with 100000 and
  // full reads of 65536, two reads use 131072.
  do {
    const long long n = m_Source->Read(buffer, sizeof buffer);
    if (n < 0) {
      m_Failure = m_Source->error();
      m_Ended = true;
      return true;
    }
    if (n == 0) {
      m_Ended = true;
      return true;
    }
    // A refused block, over the limit or not writable, ends the transfer with the sink's reason.
    if (!Deliver(buffer, static_cast<std::size_t>(n))) {
      m_Failure = sinkError();
      m_Ended = true;
      return true;
    }
    used += static_cast<std::size_t>(n);
  } while (used < budget);
  // More may follow; the source keeps its position for the next poll.
  return false;
}

}  // namespace engine::net
