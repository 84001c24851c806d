// The boundary between morna and its HTTP server module (libmorna_serve.so). The server code
// and cpp-httplib are loaded only by `morna serve`, so a game run never maps them. Everything
// the server decides beyond HTTP itself (which file a path names, the fixed answers) stays in
// morna and reaches the module as callbacks.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace app {

struct ServeHttpSetup {
  std::filesystem::path root;  // canonical
  int port = 0;                // 0 picks a free port
  // Fills the fixed answer for a request; false when there is none.
  std::function<bool(const std::string& method, const std::string& path, int& status,
                     std::string& body, std::string& contentType)>
      answer;
  // The file below root that a request path names, or nothing when it leaves the folder.
  std::function<std::optional<std::filesystem::path>(const std::string& requestPath)> resolve;
  const std::atomic<bool>* stop = nullptr;
  std::function<void(int port)> onReady;
  std::FILE* log = nullptr;
};

// The module's one entry point: serves until *stop turns true; the exit code.
using ServeHttpEntry = int (*)(const ServeHttpSetup& setup);
inline constexpr const char* kServeModuleFile = "libmorna_serve.so";
inline constexpr const char* kServeHttpEntry = "morna_serve_http";

}  // namespace app
