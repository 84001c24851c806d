// A hot update end to end: the real morna serves a hot-update folder on 127.0.0.1 and the real
// morna runs a game against it.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/util/utility.h"
#include "tests/support/local_http_server.h"
#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::RunProcess;
using testsupport::ShellQuote;

const std::string kMorna = std::string(MORNA_BINARY_DIR) + "/morna";

std::string Slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  close(fd);
  return ntohs(addr.sin_port);
}

bool Accepts(int port) {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(fd);
  return ok;
}

// `morna serve DIR` as a child process, its access log in a file; stopped on destruction.
class ServeProcess {
 public:
  ServeProcess(const fs::path& dir, const fs::path& log) : m_Port(FreePort()) {
    m_Pid = fork();
    if (m_Pid == 0) {
      const std::string port = std::to_string(m_Port);
      freopen(log.c_str(), "w", stderr);
      execl(kMorna.c_str(), kMorna.c_str(), "serve", dir.c_str(), "--port", port.c_str(),
            static_cast<char*>(nullptr));
      _exit(127);
    }
    for (int i = 0; i < 200 && !Accepts(m_Port); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  ~ServeProcess() {
    kill(m_Pid, SIGTERM);
    int status = 0;
    waitpid(m_Pid, &status, 0);
  }
  int port() const { return m_Port; }

 private:
  int m_Port;
  pid_t m_Pid = -1;
};

class HotUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game: the sample (application version 1.2.0, resources 1.2.0.3) with the seventeen
    // data files added to its packed files.
    fs::copy(std::string(MORNA_BINARY_DIR) + "/game", game(), fs::copy_options::recursive);
    ASSERT_NE(Slurp(game() / "project.json").find("\"1.2.0\""), std::string::npos);
    for (int i = 1; i <= 17; ++i) {
      Write(packed() / "data" / Name(i), "data file " + std::to_string(i) + " version 3\n");
    }
    Write(packed() / "version.txt", "1.2.0.3");
    Tool("filelist " + ShellQuote(packed().string()));

    // The hot update 1.2.0.5: three of the data files changed.
    const fs::path update = root_ / "server" / "1.2.0.5";
    fs::create_directories(update);
    fs::copy(packed(), update, fs::copy_options::recursive);
    fs::remove(update / "files.txt");
    fs::remove(update / "version.txt");
    for (int i : {3, 9, 15}) {
      Write(update / "data" / Name(i), "data file " + std::to_string(i) + " version 5, longer\n");
    }
    Tool("filelist " + ShellQuote(update.string()));
  }

  static std::string Name(int i) { return (i < 10 ? "f0" : "f") + std::to_string(i) + ".txt"; }
  fs::path game() const { return root_ / "game"; }
  fs::path packed() const { return game() / "StreamingAssets"; }
  fs::path bundleRoot() const { return root_ / "storage" / "morna"; }

  void Tool(const std::string& args) {
    auto result = RunProcess(kMorna + " " + args);
    ASSERT_EQ(result.exitCode, 0) << args << "\n" << result.errors;
  }

  void WriteControl(int port, const std::string& mode) {
    Tool("control -o " + ShellQuote((root_ / "server" / "update_control.txt").string()) +
         " --version 1.2.0.5 --mode " + mode + " --base http://127.0.0.1:" + std::to_string(port) +
         "/1.2.0.5 --store https://store.example/app");
  }

  std::string RunGameCommand(int port) {
    const std::string server = "http://127.0.0.1:" + std::to_string(port);
    return kMorna + " run " + ShellQuote(game().string()) + " --storage " +
           ShellQuote((root_ / "storage").string()) +
           " --platform editor --frames 300 --dt 0.02 --set AD_LINK_SERVICE=" + server +
           "/no-link --set UPDATE_URL=" + server + "/update_control.txt";
  }
  testsupport::ProcessResult RunGame(int port) { return RunProcess(RunGameCommand(port)); }

  morna_test::ScratchDir scratch_;
  fs::path root_ = scratch_.path();
};

TEST_F(HotUpdateTest, OnlyTheChangedFilesAreFetchedInListOrderAndTheGameLaunches) {
  ServeProcess serve(root_ / "server", root_ / "access.log");
  WriteControl(serve.port(), "0");
  auto result = RunGame(serve.port());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.errors.find("info: 本地版本号: 1.2.0.3\n"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("info: 服务器版本: 1.2.0.5\n"), std::string::npos) << result.errors;
  EXPECT_NE(result.errors.find("info: luaMain.init"), std::string::npos) << result.errors;
  EXPECT_EQ(result.errors.find("exception:"), std::string::npos) << result.errors;

  // The server saw the list and exactly the three changed files, one after another.
  std::vector<std::string> fetched;
  const std::string log = Slurp(root_ / "access.log");
  for (std::size_t pos = 0; (pos = log.find("\"GET /1.2.0.5/", pos)) != std::string::npos; ++pos) {
    const std::size_t start = pos + 14;
    fetched.push_back(log.substr(start, log.find(' ', start) - start));
  }
  EXPECT_EQ(fetched,
            (std::vector<std::string>{"files.txt", "data/f03.txt", "data/f09.txt", "data/f15.txt"}))
      << log;

  EXPECT_EQ(Slurp(bundleRoot() / "version.txt"), "1.2.0.5");
  // The new local list holds the remote list's lines (each written with its line end).
  EXPECT_EQ(Slurp(bundleRoot() / "files.txt"),
            Slurp(root_ / "server" / "1.2.0.5" / "files.txt") + "\n");
  EXPECT_EQ(Slurp(bundleRoot() / "data" / "f09.txt"), "data file 9 version 5, longer\n");
  EXPECT_EQ(Slurp(bundleRoot() / "data" / "f10.txt"), "data file 10 version 3\n");
}

TEST_F(HotUpdateTest, AListNamingAPathOutsideTheBundleRootWritesNothingThere) {
  const fs::path update = root_ / "server" / "1.2.0.5";
  Write(root_ / "server" / "escape.txt", "outside\n");
  std::string list = Slurp(update / "files.txt");
  list += "../escape.txt|0123456789abcdef0123456789abcdef|8\n";
  Write(update / "files.txt", list);
  ServeProcess serve(root_ / "server", root_ / "access.log");
  WriteControl(serve.port(), "0");
  auto result = RunGame(serve.port());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.errors.find("../escape.txt"), std::string::npos) << result.errors;
  EXPECT_FALSE(fs::exists(root_ / "storage" / "escape.txt"));
  EXPECT_EQ(Slurp(root_ / "access.log").find("escape"), std::string::npos);
}

}  // namespace

namespace {

// A newer application in the store, offered as an optional update: Cancel declines it for that
// version and the game launches; the next start does not ask again.
TEST_F(HotUpdateTest, ADeclinedOptionalStoreUpdateIsNotOfferedAgain) {
  ServeProcess serve(root_ / "server", root_ / "access.log");
  Tool("control -o " + ShellQuote((root_ / "server" / "update_control.txt").string()) +
       " --version 1.3.0.0 --mode 1 --base http://127.0.0.1:" + std::to_string(serve.port()) +
       "/1.2.0.5 --store https://store.example/app");
  const fs::path clicks = root_ / "cancel.json";
  Write(clicks, R"({"events": [{"frame": 100, "type": "click",
                   "path": "Canvas/~CGamePreparedMgr/nod_versionUpdatePopup/btn_cancel"}]})");

  auto first = RunProcess(RunGameCommand(serve.port()) + " --input " + ShellQuote(clicks.string()));
  ASSERT_EQ(first.exitCode, 0) << first.errors;
  EXPECT_NE(first.errors.find("info: luaMain.init"), std::string::npos) << first.errors;
  EXPECT_EQ(first.errors.find("open url:"), std::string::npos) << first.errors;
  EXPECT_EQ(first.errors.find("skipped"), std::string::npos) << "the popup was up when clicked";

  auto second = RunProcess(RunGameCommand(serve.port()));  // no input: no popup to answer
  ASSERT_EQ(second.exitCode, 0) << second.errors;
  EXPECT_NE(second.errors.find("info: luaMain.init"), std::string::npos)
      << second.errors << "\n--- the first start:\n"
      << first.errors;
  EXPECT_EQ(Slurp(root_ / "access.log").find("/1.2.0.5/"), std::string::npos)
      << "a newer application is never patched with resources";
}

// The same update forced: OK only opens the store address; the game does not start.
TEST_F(HotUpdateTest, AForcedStoreUpdateOnlyOpensTheStore) {
  ServeProcess serve(root_ / "server", root_ / "access.log");
  Tool("control -o " + ShellQuote((root_ / "server" / "update_control.txt").string()) +
       " --version 1.3.0.0 --mode 2 --base http://127.0.0.1:" + std::to_string(serve.port()) +
       "/1.2.0.5 --store https://store.example/app");
  const fs::path clicks = root_ / "ok.json";
  Write(clicks, R"({"events": [{"frame": 100, "type": "click",
                   "path": "Canvas/~CGamePreparedMgr/nod_versionUpdatePopup/btn_ok"}]})");
  auto result =
      RunProcess(RunGameCommand(serve.port()) + " --input " + ShellQuote(clicks.string()));
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.errors.find("info: open url: https://store.example/app"), std::string::npos)
      << result.errors;
  EXPECT_EQ(result.errors.find("info: luaMain.init"), std::string::npos) << result.errors;
}

}  // namespace

namespace {

// The hot-update folder served from the test itself, with one fault switched on per case.
class FaultyServer {
  // `list` (written without a final line break) with `lines` after it.
  static std::string WithLines(std::string list, const std::string& lines) {
    if (!lines.empty() && !list.empty() && list.back() != '\n') {
      list += '\n';
    }
    return list + lines;
  }

 public:
  // Answers the request for `path` in its own way; false leaves it to the plain file answer.
  using Fault = std::function<bool(const std::string& path, httplib::Response& res)>;

  explicit FaultyServer(fs::path folder) : m_Folder(std::move(folder)) {
    // Idle connections stay open for a second, as with morna serve: closed at once, the
    // client would race the server when it reuses one.
    m_Http.server().set_keep_alive_timeout(1);
    m_Http.server().Get("/(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      const std::string path = req.matches[1];
      Fault fault;
      std::string extraListLines;
      {
        std::lock_guard lock(m_Mutex);
        fault = m_Fault;
        extraListLines = m_ExtraListLines;
      }
      if (fault && fault(path, res)) {
        return;
      }
      if (!fs::is_regular_file(m_Folder / path)) {
        res.status = 404;
        return;
      }
      std::string body = Slurp(m_Folder / path);
      if (path == "1.2.0.5/files.txt") {
        body = WithLines(body, extraListLines);
      }
      res.set_content(body, "application/octet-stream");
    });
    m_Http.Start();
  }
  int port() const { return m_Http.port(); }
  void Set(Fault fault, std::string extraListLines) {
    std::lock_guard lock(m_Mutex);
    m_Fault = std::move(fault);
    m_ExtraListLines = std::move(extraListLines);
  }
  // The list as the server gives it.
  std::string List() {
    std::lock_guard lock(m_Mutex);
    return WithLines(Slurp(m_Folder / "1.2.0.5" / "files.txt"), m_ExtraListLines);
  }

 private:
  fs::path m_Folder;
  morna_test::LocalHttpServer m_Http;
  std::mutex m_Mutex;
  Fault m_Fault;
  std::string m_ExtraListLines;
};

std::string ListLine(const std::string& name, const std::string& content) {
  return name + "|" + host::CUtility::Md5(content) + "|" + std::to_string(content.size()) + "\n";
}

// Announces all of `body`, sends its first `keep` bytes, waits `stall` and drops the
// connection.
void SendPart(httplib::Response& res, std::string body, std::size_t keep,
              std::chrono::milliseconds stall) {
  res.set_content_provider(body.size(), "application/octet-stream",
                           [body, keep, stall](size_t offset, size_t, httplib::DataSink& sink) {
                             if (offset >= keep) {
                               std::this_thread::sleep_for(stall);
                               return false;
                             }
                             sink.write(body.data() + offset, keep - offset);
                             return true;
                           });
}

// Every fault ends in the failure path (the game starts without the update, or the retry
// popup waits) or in a complete update whose every file has the MD5 the list names; never in
// a recorded version with a wrong file.
TEST_F(HotUpdateTest, FaultsEndInTheFailurePathOrACorrectUpdate) {
  const fs::path update = root_ / "server" / "1.2.0.5";
  const std::string oddContent = "a name with URL characters\n";
  Write(update / "data" / "a#b.bin", oddContent);
  FaultyServer server(root_ / "server");
  WriteControl(server.port(), "0");
  const std::string f15 = Slurp(update / "data" / "f15.txt");
  const std::string f09 = Slurp(update / "data" / "f09.txt");
  const auto quiet = [](const std::string&, httplib::Response&) { return false; };
  enum Outcome { Updated, NotStarted, StartedWithoutUpdate };
  const struct {
    const char* name;
    FaultyServer::Fault fault;
    std::string extraListLines;
    std::string dt;
    Outcome outcome;
  } cases[] = {
      {"reset mid-body on the last file with long frames",
       [&](const std::string& p, httplib::Response& res) {
         if (p != "1.2.0.5/data/f15.txt") {
           return false;
         }
         SendPart(res, f15, f15.size() / 2, std::chrono::milliseconds(0));
         return true;
       },
       "", "0.25", NotStarted},
      {"a list naming files.txt", quiet, "files.txt|0123456789abcdef0123456789abcdef|5\n", "0.02",
       Updated},
      {"a short body",
       [&](const std::string& p, httplib::Response& res) {
         if (p != "1.2.0.5/data/f09.txt") {
           return false;
         }
         res.set_content(f09.substr(0, f09.size() - 5), "text/plain");
         return true;
       },
       "", "0.02", NotStarted},
      {"204",
       [&](const std::string& p, httplib::Response& res) {
         if (p != "1.2.0.5/data/f03.txt") {
           return false;
         }
         res.status = 204;
         return true;
       },
       "", "0.02", NotStarted},
      {"a stall on the control file",
       [&](const std::string& p, httplib::Response& res) {
         if (p != "update_control.txt") {
           return false;
         }
         SendPart(res, "1.2.0.5,0\n", 0, std::chrono::milliseconds(3000));
         return true;
       },
       "", "0.02", StartedWithoutUpdate},
      {"a stall mid-body",
       [&](const std::string& p, httplib::Response& res) {
         if (p != "1.2.0.5/data/f09.txt") {
           return false;
         }
         SendPart(res, f09, 4, std::chrono::milliseconds(3000));
         return true;
       },
       "", "0.02", NotStarted},
      {"a#b.bin", quiet, ListLine("data/a#b.bin", oddContent), "0.02", Updated},
      {"a 300 MB list",
       [&](const std::string& p, httplib::Response& res) {
         if (p != "1.2.0.5/files.txt") {
           return false;
         }
         res.set_chunked_content_provider("text/plain", [](size_t offset, httplib::DataSink& sink) {
           if (offset >= (300u << 20)) {
             sink.done();
             return true;
           }
           const std::string chunk(1 << 20, 'x');
           return sink.write(chunk.data(), chunk.size());
         });
         return true;
       },
       "", "0.02", StartedWithoutUpdate},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(root_ / "storage");
    server.Set(c.fault, c.extraListLines);
    std::string command = RunGameCommand(server.port()) + " --set HOTUPDATE_LOW_SPEED_SECONDS=1";
    // Three seconds of frames are enough for every outcome (the stalls fail after one).
    command.replace(command.find("--frames 300 --dt 0.02"), 22,
                    c.dt == "0.02" ? "--frames 150 --dt 0.02" : "--frames 30 --dt " + c.dt);
    const auto result = RunProcess(command);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors.find("exception:"), std::string::npos) << result.errors;
    const bool started = result.errors.find("info: luaMain.init") != std::string::npos;
    const std::string version = Slurp(bundleRoot() / "version.txt");
    switch (c.outcome) {
      case Updated:
        EXPECT_TRUE(started) << result.errors;
        EXPECT_EQ(version, "1.2.0.5") << result.errors;
        break;
      case NotStarted:
        EXPECT_FALSE(started) << result.errors;
        EXPECT_NE(result.errors.find("popup 1 opened with text key \"8\""), std::string::npos)
            << result.errors;
        EXPECT_EQ(version, "1.2.0.3");
        break;
      case StartedWithoutUpdate:
        EXPECT_TRUE(started) << result.errors;
        EXPECT_EQ(version, "1.2.0.3");
        break;
    }
    if (version == "1.2.0.5") {
      // Every file the list names is there with its MD5 and size, as morna filelist sees it.
      const auto listed =
          RunProcess(kMorna + " filelist -o - " + ShellQuote(bundleRoot().string()));
      ASSERT_EQ(listed.exitCode, 0) << listed.errors;
      std::string remote = server.List();
      for (std::size_t at = 0, end; at < remote.size(); at = end + 1) {
        end = remote.find('\n', at);
        const std::string line = remote.substr(at, end - at);
        if (line.empty() || line.starts_with("files.txt|")) {
          continue;  // the refused line
        }
        EXPECT_NE(listed.output.find(line), std::string::npos) << line;
      }
    }
  }
}

// Killed between the files.txt and version.txt writes of the completion: the next start finds
// nothing to fetch and finishes the version.
TEST_F(HotUpdateTest, AKillBetweenTheTwoCompletionWritesIsFinishedAtTheNextStart) {
  ServeProcess serve(root_ / "server", root_ / "access.log");
  WriteControl(serve.port(), "0");
  ASSERT_EQ(RunGame(serve.port()).exitCode, 0);
  ASSERT_EQ(Slurp(bundleRoot() / "version.txt"), "1.2.0.5");
  // The state such a kill leaves: the new list, the old version, the marker of the write.
  Write(bundleRoot() / "version.txt", "1.2.0.3");
  Write(bundleRoot() / ".hotupdate-completing", "1.2.0.5");
  const auto result = RunGame(serve.port());
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(Slurp(bundleRoot() / "version.txt"), "1.2.0.5");
  EXPECT_FALSE(fs::exists(bundleRoot() / ".hotupdate-completing"));
  EXPECT_NE(result.errors.find("finished the interrupted write of version.txt"), std::string::npos)
      << result.errors;
}

}  // namespace

namespace {

// `command` (a morna run) in the background, killed with SIGKILL by Kill; its output dropped.
class KillableRun {
 public:
  explicit KillableRun(const std::string& command) {
    m_Pid = fork();
    if (m_Pid == 0) {
      freopen("/dev/null", "w", stdout);
      freopen("/dev/null", "w", stderr);
      const std::string line = "exec " + command;
      execl("/bin/sh", "sh", "-c", line.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
  }
  ~KillableRun() { Kill(); }
  void Kill() {
    if (m_Pid > 0) {
      kill(m_Pid, SIGKILL);
      int status = 0;
      waitpid(m_Pid, &status, 0);
      m_Pid = -1;
    }
  }

 private:
  pid_t m_Pid = -1;
};

// Twenty kills at random moments of a 300-file download: the last start completes the update
// with every file correct, and no file is fetched more than twice.
TEST_F(HotUpdateTest, KillsDuringALongDownloadEndInACorrectUpdate) {
  const fs::path update = root_ / "server" / "1.2.0.5";
  for (int i = 0; i < 300; ++i) {
    Write(update / "many" / ("g" + std::to_string(i) + ".txt"), "file " + std::to_string(i) + "\n");
  }
  Tool("filelist " + ShellQuote(update.string()));
  std::mutex mutex;
  std::map<std::string, int> fetched;
  int dataRequests = 0;
  int inFlight = 0;  // requests the server is still answering
  FaultyServer server(root_ / "server");
  server.Set(
      [&](const std::string& path, httplib::Response&) {
        if (path.starts_with("1.2.0.5/") && path != "1.2.0.5/files.txt") {
          {
            std::lock_guard lock(mutex);
            ++inFlight;
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(5));
          std::lock_guard lock(mutex);
          ++fetched[path];
          ++dataRequests;
          --inFlight;
        }
        return false;  // the plain answer, a little late
      },
      "");
  // After a kill, the requests the killed run had sent may still be answered; they must not
  // count towards the next run's progress (that run could then be killed before its first file
  // lands, and that file be fetched a third time). Waits until nothing was answered for 50 ms.
  auto waitUntilQuiet = [&] {
    int last = -1;
    for (int i = 0; i < 100; ++i) {
      {
        std::lock_guard lock(mutex);
        if (inFlight == 0 && dataRequests == last) {
          return;
        }
        last = dataRequests;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  };
  WriteControl(server.port(), "0");
  const std::string command = RunGameCommand(server.port());
  std::mt19937 random(20261225u);
  for (int kill = 0; kill < 20; ++kill) {
    int before = 0;
    {
      std::lock_guard lock(mutex);
      before = dataRequests;
    }
    // At least two files into the run, so that every run gets further than the last.
    const int wait = std::uniform_int_distribution<int>(2, 24)(random);
    KillableRun run(command);
    for (int i = 0; i < 400; ++i) {
      {
        std::lock_guard lock(mutex);
        if (dataRequests >= before + wait) {
          break;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Sometimes at once, sometimes while a file is on its way.
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 8)(random)));
    run.Kill();
    waitUntilQuiet();
  }
  // Frames enough for what the kills left (a download takes two or three frames).
  std::string finish = command;
  finish.replace(finish.find("--frames 300"), 12, "--frames 600");
  const auto last = RunProcess(finish);
  ASSERT_EQ(last.exitCode, 0) << last.errors;
  EXPECT_NE(last.errors.find("info: luaMain.init"), std::string::npos) << last.errors;
  ASSERT_EQ(Slurp(bundleRoot() / "version.txt"), "1.2.0.5");
  const auto listed = RunProcess(kMorna + " filelist -o - " + ShellQuote(bundleRoot().string()));
  ASSERT_EQ(listed.exitCode, 0) << listed.errors;
  const std::string remote = server.List();
  for (std::size_t at = 0, end = 0; at < remote.size(); at = end + 1) {
    end = std::min(remote.find('\n', at), remote.size());
    const std::string line = remote.substr(at, end - at);
    EXPECT_NE(listed.output.find(line), std::string::npos) << line;
  }
  std::lock_guard lock(mutex);
  EXPECT_EQ(fetched.size(), 303u);  // the 300 new files and the three changed ones
  for (const auto& [path, count] : fetched) {
    EXPECT_LE(count, 2) << path;
  }
}

}  // namespace
