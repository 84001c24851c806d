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
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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
    // The game: the sample at application version 1.2.0 with resources 1.2.0.3, twenty packed
    // files with the seventeen data files added.
    fs::copy(std::string(MORNA_BINARY_DIR) + "/game", game(), fs::copy_options::recursive);
    std::string project = Slurp(game() / "project.json");
    project.replace(project.find("\"1.0.0\""), 7, "\"1.2.0\"");
    Write(game() / "project.json", project);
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
