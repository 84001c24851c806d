/*
 * Serves a folder over HTTP through a module loaded at run time. The subcommand's callback
 * installs signal handlers, then checks the folder, reads the optional answers and loads the
 * module, and passes it a setup of callbacks. Through these the module asks for fixed answers and
 * for the file behind a request path. A shared atomic flag carries the stop request from the
 * signal handler to the module.
 */
#include "app/serve_command.h"

#include <csignal>
#include <memory>
#include <vector>

#include "app/serve_answers.h"
#include "app/serve_http_module.h"
#include "engine/sdl/symbol_loader.h"

namespace app {
namespace fs = std::filesystem;

namespace {

// Static because a signal handler takes no context argument; the handler does nothing but set it.
std::atomic<bool> s_SignalStop{false};

extern "C" void OnStopSignal(int) {
  s_SignalStop.store(true);
}

// Compares component by component, not as text: /srv/game2 is not inside /srv/game, though the
// string starts the same. The root itself counts as inside. Both paths must already be canonical.
bool Inside(const fs::path& root, const fs::path& path) {
  auto r = root.begin();
  auto p = path.begin();
  for (; r != root.end(); ++r, ++p) {
    if (p == path.end() || *r != *p) {
      return false;
    }
  }
  return true;
}

// The server module, kept for the life of the process once loaded: next to the running
// program first (a copied morna with its module), then in the folder it was built in (programs
// of the build such as the tests, which live elsewhere), then the loader's usual search. Full
// paths, because a runpath is not seen when a sanitizer's dlopen stands in between.
ServeHttpEntry LoadServeHttp() {
  std::vector<std::string> candidates;
  std::error_code ec;
  if (const fs::path self = fs::read_symlink("/proc/self/exe", ec); !ec) {
    candidates.push_back((self.parent_path() / kServeModuleFile).string());
  }
  candidates.push_back((fs::path(MORNA_SERVE_MODULE_DIR) / kServeModuleFile).string());
  candidates.push_back(kServeModuleFile);
  engine::Status loaded = engine::Ok();
  for (const std::string& candidate : candidates) {
    // Each candidate gets its own loader, and the first that resolves the entry point wins. If all
    // fail, the message below carries the error of the last one only.
    engine::SymbolLoader loader(candidate);
    ServeHttpEntry entry = nullptr;
    loader.Resolve(kServeHttpEntry, entry);
    loaded = loader.Finish();
    if (loaded) {
      return entry;
    }
  }
  std::fprintf(stderr, "error: no server module: %s\n", loaded.error().c_str());
  return nullptr;
}

}  // namespace

// Maps a request path to a canonical path under root, or to nothing when it is refused. The root
// must be canonical itself, since the result is compared with it. The file need not exist, so a
// caller still has to handle a missing one.
std::optional<fs::path> ResolveServedPath(const fs::path& root, const std::string& requestPath) {
  if (requestPath.find('\0') != std::string::npos || requestPath.find('\\') != std::string::npos) {
    return std::nullopt;
  }
  // Leading slashes must go: joining root with an absolute path such as /etc would drop root
  // altogether.
  std::size_t start = 0;
  while (start < requestPath.size() && requestPath[start] == '/') {
    ++start;
  }
  const std::string relative = requestPath.substr(start);
  // Walks the segments between slashes: "a/../b" is refused at its second one, while a name such
  // as "a..b" passes.
  for (std::size_t pos = 0; pos <= relative.size();) {
    const std::size_t end = std::min(relative.find('/', pos), relative.size());
    if (relative.compare(pos, end - pos, "..") == 0 && end - pos == 2) {
      return std::nullopt;
    }
    pos = end + 1;
  }
  std::error_code ec;
  // Follows symlinks in the part that exists, so a link that leads out of the root fails the check
  // after it.
  const fs::path resolved = fs::weakly_canonical(root / relative, ec);
  if (ec || !Inside(root, resolved)) {
    return std::nullopt;
  }
  return resolved;
}

int Serve(const ServeOptions& options, const std::atomic<bool>& stop,
          const std::function<void(int port)>& onReady, std::FILE* log) {
  std::error_code ec;
  if (!fs::is_directory(options.dir, ec)) {
    std::fprintf(stderr, "error: not a folder: %s\n", options.dir.string().c_str());
    return 1;
  }
  // Shared with the answer callback below, which keeps the list alive for as long as a copy of
  // that callback exists.
  auto answers = std::make_shared<std::vector<ServeAnswer>>();
  if (options.answers) {
    engine::Result<std::vector<ServeAnswer>> loaded = LoadServeAnswers(*options.answers);
    if (!loaded) {
      std::fprintf(stderr, "error: --answers: %s\n", loaded.error().c_str());
      return 1;
    }
    *answers = std::move(*loaded);
  }
  const ServeHttpEntry serveHttp = LoadServeHttp();
  if (serveHttp == nullptr) {
    return 1;
  }
  ServeHttpSetup setup;
  // Canonical, as the path check needs; the resolve callback captures its own copy.
  setup.root = fs::canonical(options.dir, ec);
  setup.port = options.port;
  setup.answer = [answers](const std::string& method, const std::string& path, int& status,
                           std::string& body, std::string& contentType) {
    const ServeAnswer* found = FindServeAnswer(*answers, method, path);
    if (found == nullptr) {
      return false;
    }
    status = found->status;
    body = found->body;
    contentType = found->contentType;
    return true;
  };
  setup.resolve = [root = setup.root](const std::string& requestPath) {
    return ResolveServedPath(root, requestPath);
  };
  // Only the address is passed on, so the caller's flag must outlive the call to the module.
  setup.stop = &stop;
  setup.onReady = onReady;
  setup.log = log;
  return serveHttp(setup);
}

int RunServe(const ServeOptions& options, const std::function<void(int port)>& onReady) {
  // Cleared first, or a signal from an earlier run in this process would stop this one at once.
  s_SignalStop = false;
  struct sigaction action {};
  action.sa_handler = &OnStopSignal;
  sigemptyset(&action.sa_mask);
  struct sigaction oldInt {
  }, oldTerm{};
  sigaction(SIGINT, &action, &oldInt);
  sigaction(SIGTERM, &action, &oldTerm);
  const int code = Serve(options, s_SignalStop, onReady, stderr);
  // The previous handlers come back once serving ends, so later signals act as they did before.
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGTERM, &oldTerm, nullptr);
  return code;
}

void AddServeCommand(CLI::App& app, int& exitCode) {
  // The callback runs during parsing, after this function has returned, so it shares ownership of
  // the options that the parser fills in. The exit code is held by reference and must live as
  // long.
  auto options = std::make_shared<ServeOptions>();
  CLI::App* cmd = app.add_subcommand("serve", "serve a hot-update folder over HTTP on 127.0.0.1");
  cmd->add_option("DIR", options->dir, "the folder to serve")
      ->required()
      ->check(CLI::ExistingDirectory);
  cmd->add_option("-p,--port", options->port, "the port (0 picks a free one)")
      ->check(CLI::Range(0, 65535));
  cmd->add_option("--answers", options->answers,
                  "a JSON file of fixed answers (method, path, status, body) besides the files");
  cmd->callback([options, &exitCode] { exitCode = RunServe(*options); });
}

}  // namespace app
