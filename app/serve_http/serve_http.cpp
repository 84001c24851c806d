// The HTTP server of `morna serve` (see app/serve_http_module.h): GET and HEAD of files with
// their lengths and single byte ranges, fixed answers for any method, one access-log line per
// request.
#include <fcntl.h>
#include <httplib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "app/serve_http_module.h"

namespace app {
namespace fs = std::filesystem;

namespace {

std::string ContentType(const fs::path& file) {
  const std::string ext = file.extension().string();
  if (ext == ".txt" || ext == ".lua") {
    return "text/plain; charset=utf-8";
  }
  if (ext == ".json") {
    return "application/json";
  }
  if (ext == ".png") {
    return "image/png";
  }
  if (ext == ".jpg" || ext == ".jpeg") {
    return "image/jpeg";
  }
  return "application/octet-stream";
}

// What a Range header asks of a file of `size` bytes.
struct ByteRange {
  enum Kind { Whole, Part, Unsatisfiable } kind = Whole;
  std::uint64_t first = 0, last = 0;  // inclusive, for Part
};

bool ParseNumber(std::string_view text, std::uint64_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// One range is served as 206. Several ranges, or a header that cannot be read, get the whole
// file (a server may always do so), which keeps every answer's length exact.
ByteRange ParseRange(const std::string& header, std::uint64_t size) {
  constexpr std::string_view kUnit = "bytes=";
  std::string_view ranges(header);
  if (!ranges.starts_with(kUnit)) {
    return {};
  }
  ranges.remove_prefix(kUnit.size());
  if (ranges.find(',') != std::string_view::npos) {
    return {};
  }
  const std::size_t dash = ranges.find('-');
  if (dash == std::string_view::npos) {
    return {};
  }
  const std::string_view from = ranges.substr(0, dash), to = ranges.substr(dash + 1);
  std::uint64_t a = 0, b = 0;
  if (from.empty()) {  // the last b bytes
    if (!ParseNumber(to, b)) {
      return {};
    }
    if (b == 0 || size == 0) {
      return {ByteRange::Unsatisfiable};
    }
    return {ByteRange::Part, size - std::min(b, size), size - 1};
  }
  if (!ParseNumber(from, a)) {
    return {};
  }
  if (to.empty()) {
    b = size == 0 ? 0 : size - 1;
  } else if (!ParseNumber(to, b) || b < a) {
    return {};
  }
  if (a >= size) {
    return {ByteRange::Unsatisfiable};
  }
  return {ByteRange::Part, a, std::min(b, size - 1)};
}

// An open file shared by the response's content provider.
struct OpenFile {
  int fd = -1;
  ~OpenFile() {
    if (fd >= 0) {
      ::close(fd);
    }
  }
};

int ServeHttp(const ServeHttpSetup& setup) {
  const fs::path& root = setup.root;
  std::FILE* log = setup.log;
  auto logMutex = std::make_shared<std::mutex>();
  // A listed request gets its fixed answer; true when it was one.
  const auto answer = [&setup](const httplib::Request& req, httplib::Response& res) {
    int status = 200;
    std::string body;
    std::string contentType;
    if (!setup.answer || !setup.answer(req.method, req.path, status, body, contentType)) {
      return false;
    }
    res.status = status;
    res.set_content(body, contentType.empty() ? "text/plain" : contentType);
    return true;
  };

  httplib::Server server;
  // Short, so that a stop does not wait long for idle keep-alive connections.
  server.set_keep_alive_timeout(1);
  server.set_logger([log, logMutex](const httplib::Request& req, const httplib::Response& res) {
    const std::string length = res.has_header("Content-Length")
                                   ? res.get_header_value("Content-Length")
                                   : std::to_string(res.body.size());
    const std::string range = req.has_header("Range") ? " " + req.get_header_value("Range") : "";
    std::lock_guard lock(*logMutex);
    std::fprintf(log, "%s \"%s %s %s\" %d %s%s\n", req.remote_addr.c_str(), req.method.c_str(),
                 req.path.c_str(), req.version.c_str(), res.status, length.c_str(), range.c_str());
    std::fflush(log);
  });
  const auto answerOrNotFound = [answer](const httplib::Request& req, httplib::Response& res) {
    if (!answer(req, res)) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
    }
  };
  server.Post(".*", answerOrNotFound);
  server.Put(".*", answerOrNotFound);
  server.Delete(".*", answerOrNotFound);
  server.Patch(".*", answerOrNotFound);
  server.Get(".*", [&setup, answer](const httplib::Request& req, httplib::Response& res) {
    if (answer(req, res)) {
      return;
    }
    const auto path = setup.resolve(req.path);
    if (!path) {
      res.status = 403;
      res.set_content("forbidden\n", "text/plain");
      return;
    }
    auto file = std::make_shared<OpenFile>();
    file->fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (file->fd < 0 || ::fstat(file->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
      res.status = 404;
      res.set_content("not found\n", "text/plain");
      return;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    res.set_header("Accept-Ranges", "bytes");
    const ByteRange range =
        req.has_header("Range") ? ParseRange(req.get_header_value("Range"), size) : ByteRange{};
    // The ranges are answered here, exactly; the library's own range pass must not slice the
    // answer again. (The request object is the server's own, not const.)
    const_cast<httplib::Request&>(req).ranges.clear();
    if (range.kind == ByteRange::Unsatisfiable) {
      res.status = 416;
      res.set_header("Content-Range", "bytes */" + std::to_string(size));
      return;
    }
    std::uint64_t start = 0, length = size;
    if (range.kind == ByteRange::Part) {
      res.status = 206;
      start = range.first;
      length = range.last - range.first + 1;
      res.set_header("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                          std::to_string(range.last) + "/" + std::to_string(size));
    }
    if (length == 0) {
      // A provider of 0 bytes would make the library stream without an end; an empty body
      // with "Content-Length: 0" ends the answer at once.
      res.set_content(std::string(), ContentType(*path));
      return;
    }
    res.set_content_provider(
        static_cast<std::size_t>(length), ContentType(*path),
        [file, start](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
          char buffer[64 * 1024];
          while (length > 0) {
            const ssize_t n = ::pread(file->fd, buffer, std::min(length, sizeof buffer),
                                      static_cast<off_t>(start + offset));
            if (n <= 0) {
              return false;  // the file shrank or broke: end the connection
            }
            if (!sink.write(buffer, static_cast<std::size_t>(n))) {
              return false;
            }
            offset += static_cast<std::size_t>(n);
            length -= static_cast<std::size_t>(n);
          }
          return true;
        });
  });

  // Only SO_REUSEADDR (a restart may take the port of a closed server at once): the default
  // also sets SO_REUSEPORT, with which a second server silently shares a port in use.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, reinterpret_cast<const void*>(&yes), sizeof(yes));
  });
  const int port = setup.port == 0
                       ? server.bind_to_any_port("127.0.0.1")
                       : (server.bind_to_port("127.0.0.1", setup.port) ? setup.port : -1);
  if (port <= 0) {
    std::fprintf(stderr, "error: cannot listen on 127.0.0.1:%d (is the port in use?)\n",
                 setup.port);
    return 1;
  }
  std::thread thread([&server] { server.listen_after_bind(); });
  for (int i = 0; i < 500 && !server.is_running(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::fprintf(stderr, "serving %s on http://127.0.0.1:%d/ (Ctrl+C stops)\n", root.string().c_str(),
               port);
  if (setup.onReady) {
    setup.onReady(port);
  }
  while (!setup.stop->load()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  server.stop();
  thread.join();
  std::fprintf(stderr, "stopped\n");
  return 0;
}

}  // namespace
}  // namespace app

// Looked up by name with dlsym.
extern "C" int morna_serve_http(const app::ServeHttpSetup& setup) {
  try {
    return app::ServeHttp(setup);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: serve: %s\n", e.what());
    return 1;
  }
}
