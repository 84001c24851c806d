// `morna serve DIR --port P`: serves a hot-update folder over HTTP on 127.0.0.1, to try a hot
// update locally before uploading it. GET and HEAD of files below DIR, with their lengths and
// single or multiple byte ranges; nothing outside DIR is served (".." parts, and links that
// lead out, are refused with 403). With --answers FILE, the requests that file lists (any
// method) get its fixed status and body instead, which stands in for a game server. One
// access-log line per request on standard error. Stops cleanly on SIGINT or SIGTERM.
#pragma once

#include <CLI/CLI.hpp>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace app {

struct ServeOptions {
  std::filesystem::path dir;
  int port = 8000;  // 0 picks a free port
  // A file of fixed answers to requests besides the files (see serve_answers.h).
  std::optional<std::filesystem::path> answers;
};

// The file below `root` (a canonical folder) that the request path names, or nothing when the
// path leaves the folder (a ".." part, a backslash, a NUL byte, a link that leads outside).
std::optional<std::filesystem::path> ResolveServedPath(const std::filesystem::path& root,
                                                       const std::string& requestPath);

// Serves until `stop` turns true; `onReady` gets the port once the server listens. The access
// log goes to `log`. Returns the exit code (1 with an error line if the folder or the port is
// unusable).
int Serve(const ServeOptions& options, const std::atomic<bool>& stop,
          const std::function<void(int port)>& onReady, std::FILE* log);

// Serve with SIGINT and SIGTERM turning `stop` on (the handlers are restored afterwards).
int RunServe(const ServeOptions& options, const std::function<void(int port)>& onReady = {});

void AddServeCommand(CLI::App& app, int& exitCode);

}  // namespace app
