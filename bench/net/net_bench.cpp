// The hot paths of the hot update: comparing two large file lists, downloading many small files
// one after another in the frame loop of morna run at 60 frames per second (against curl
// fetching the same files from the same server, one after another on one connection), and
// extracting many packed files (against cp -r).
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "app/frame_pacer.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/net/web_request.h"
#include "engine/prefs/prefs.h"
#include "host/prepare/file_list.h"
#include "host/prepare/hot_update_transfer.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kListLines = 100000;
constexpr int kDownloadFiles = 200;
constexpr std::size_t kDownloadSize = 64 * 1024;
constexpr auto kServerDelay = std::chrono::milliseconds(50);
constexpr int kPackedFiles = 2000;

fs::path BenchDir(const std::string& name) {
  const fs::path dir =
      fs::temp_directory_path() / ("morna-bench-" + name + "-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string Md5Like(int i, int salt) {
  char text[33];
  std::snprintf(text, sizeof text, "%08x%08x%08x%08x", i * 2654435761u, salt, i ^ 0x5bd1e995,
                i + salt);
  return text;
}

// Two lists of 100,000 files in folders; one file in a hundred differs or is new.
void BM_CompareFileLists(benchmark::State& state) {
  std::vector<std::string> local;
  std::string remote;
  for (int i = 0; i < kListLines; ++i) {
    const std::string name =
        "bundles/group" + std::to_string(i % 500) + "/asset" + std::to_string(i) + ".bundle";
    local.push_back(name + "|" + Md5Like(i, 1) + "|" + std::to_string(1000 + i));
    remote += name + "|" + Md5Like(i, i % 100 == 0 ? 2 : 1) + "|" + std::to_string(1000 + i) + "\n";
  }
  std::size_t found = 0;
  for (auto _ : state) {
    const host::FileTable table = host::BuildFileTable(local);
    const auto lines = host::SplitAtLineFeeds(remote);
    const host::DownloadPlan plan = host::CompareFileLists(table, lines);
    found = plan.names.size();
    benchmark::DoNotOptimize(plan.totalMiB);
  }
  state.counters["changed"] = static_cast<double>(found);
}
BENCHMARK(BM_CompareFileLists)->Unit(benchmark::kMillisecond);

// A server that answers every request after 50 ms with 64 KiB.
class SlowServer {
 public:
  SlowServer() {
    // One connection serves every request, for curl and for us alike.
    m_Server.set_keep_alive_max_count(100000);
    m_Server.Get("/res/(.*)", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(kServerDelay);
      res.set_content(std::string(kDownloadSize, 'd'), "application/octet-stream");
    });
    m_Port = m_Server.bind_to_any_port("127.0.0.1");
    m_Thread = std::thread([this] { m_Server.listen_after_bind(); });
    while (!m_Server.is_running()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~SlowServer() {
    m_Server.stop();
    m_Thread.join();
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/res"; }

 private:
  httplib::Server m_Server;
  std::thread m_Thread;
  int m_Port = 0;
};

SlowServer& Server() {
  static SlowServer server;
  return server;
}

class Steps : public host::IHotUpdateSteps {
 public:
  void OnExtractionStart(int) override {}
  void OnExtractionEnd() override { ended = true; }
  void OnExtractionSkipped() override { ended = true; }
  void OnExtractionFailed() override { failed = true; }
  void OnDownloadFailed() override { failed = true; }
  bool ended = false, failed = false;
};
class Owner : public engine::Component {};

void Quiet() {
  engine::log::ClearSinks();
  engine::Runtime::Reset();
  engine::Prefs::DeleteAll();
}

// curl's time for the same files on one connection, for the download's "speed_vs_curl" (the
// curl benchmark runs first).
double g_CurlSeconds = 0;

// The download routine of the preparation sequence (the one CGamePreparedMgr starts, with its
// file writes) in the frame loop of `morna run` at 60 frames per second: FramePacer measures
// each frame's time and serves the network while the frame waits out its share of wall time.
void BM_DownloadPaced60(benchmark::State& state) {
  Quiet();
  const fs::path dir = BenchDir("download");
  const std::string base = Server().Base();
  std::string list;
  for (int i = 0; i < kDownloadFiles; ++i) {
    list += "f" + std::to_string(i) + ".bin|" + Md5Like(i, 3) + "|" +
            std::to_string(kDownloadSize) + "\n";
  }
  std::ofstream(dir / "files.txt") << list;
  for (auto _ : state) {
    engine::Runtime::Reset();
    Steps steps;
    auto& owner = engine::SceneObject::Create("~CGamePreparedMgr").AddComponent<Owner>();
    host::HotUpdatePaths paths{(dir / "root").string() + "/", "", engine::Platform::Desktop, "1"};
    fs::remove_all(dir / "root");
    fs::create_directories(dir / "root");
    host::CHotUpdateTransfer transfer(owner, steps, paths);
    owner.StartRoutine(transfer.CompareFileLists("file://" + (dir / "files.txt").string()));
    while (transfer.plan().names.empty()) {
      engine::Runtime::Step(1.0 / 60.0);
    }

    app::FramePacer pacer(60, std::nullopt, false);
    const auto start = Clock::now();
    transfer.StartDownload(0, base);
    while (transfer.downloading() && !steps.failed) {
      engine::Runtime::Step(pacer.BeginFrame());
      pacer.EndFrame();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["files_per_s"] = transfer.curHotUpdateCount() / seconds;
    state.counters["frames_per_file"] = seconds * 60.0 / kDownloadFiles;
    if (g_CurlSeconds > 0) {
      state.counters["speed_vs_curl"] = g_CurlSeconds / seconds;
    }
    if (steps.failed || transfer.curHotUpdateCount() != kDownloadFiles) {
      state.SkipWithError("download failed");
    }
  }
  engine::Runtime::Reset();
  fs::remove_all(dir);
}

// curl fetching the same files one after another: one process for all (one connection), and
// one process per file.
void BM_CurlSequential(benchmark::State& state) {
  const bool processPerFile = state.range(0) != 0;
  const fs::path dir = BenchDir("curl");
  const std::string base = Server().Base();
  std::string command;
  if (processPerFile) {
    for (int i = 0; i < kDownloadFiles; ++i) {
      command += "curl -sf -o " + (dir / ("f" + std::to_string(i))).string() + " " + base + "/f" +
                 std::to_string(i) + ".bin || exit 1\n";
    }
  } else {
    command = "curl -sf";
    for (int i = 0; i < kDownloadFiles; ++i) {
      command += " -o " + (dir / ("f" + std::to_string(i))).string() + " " + base + "/f" +
                 std::to_string(i) + ".bin";
    }
  }
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("curl failed");
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    state.counters["files_per_s"] = kDownloadFiles / seconds;
    if (!processPerFile) {
      g_CurlSeconds = seconds;
    }
  }
  fs::remove_all(dir);
}
BENCHMARK(BM_CurlSequential)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("process_per_file")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);
BENCHMARK(BM_DownloadPaced60)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

// 2,000 packed files of 4 KiB in 20 folders, made once and removed at exit.
class PackedFolder {
 public:
  PackedFolder() : m_Dir(BenchDir("packed")) {
    std::string list;
    const std::string data(4096, 'p');
    for (int i = 0; i < kPackedFiles; ++i) {
      const std::string name = "lua/m" + std::to_string(i % 20) + "/f" + std::to_string(i) + ".lua";
      fs::create_directories((m_Dir / "StreamingAssets" / name).parent_path());
      std::ofstream(m_Dir / "StreamingAssets" / name, std::ios::binary) << data;
      list += name + "|" + Md5Like(i, 4) + "|4096\n";
    }
    std::ofstream(m_Dir / "StreamingAssets" / "files.txt") << list;
    std::ofstream(m_Dir / "StreamingAssets" / "version.txt") << "1.0.0.1";
  }
  ~PackedFolder() {
    std::error_code ec;
    fs::remove_all(m_Dir, ec);
  }
  const fs::path& path() const { return m_Dir; }

 private:
  fs::path m_Dir;
};

fs::path PackedContent() {
  static const PackedFolder folder;
  return folder.path();
}

// The extraction, frames unpaced (15 copies start per frame), up to the stored preference.
void BM_Extract2000(benchmark::State& state) {
  Quiet();
  const fs::path content = PackedContent();
  const fs::path target = BenchDir("extract");
  for (auto _ : state) {
    engine::Runtime::Reset();
    engine::Prefs::DeleteAll();
    Steps steps;
    auto& owner = engine::SceneObject::Create("~CGamePreparedMgr").AddComponent<Owner>();
    host::HotUpdatePaths paths{(target / "morna").string() + "/",
                               (content / "StreamingAssets").string() + "/",
                               engine::Platform::Desktop, "1"};
    host::CHotUpdateTransfer transfer(owner, steps, paths);
    const auto start = Clock::now();
    transfer.CheckExtractResource();
    int frames = 0;
    while (!steps.ended) {
      engine::Runtime::Step(1.0 / 60.0);
      ++frames;
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    state.counters["frames"] = frames;
    if (transfer.failedCopyCount() != 0) {
      state.SkipWithError("copies failed");
    }
  }
  engine::Runtime::Reset();
  fs::remove_all(target);
}
BENCHMARK(BM_Extract2000)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_CopyRecursive(benchmark::State& state) {
  const bool sync = state.range(0) != 0;
  const fs::path content = PackedContent();
  const fs::path target = BenchDir("cp");
  const std::string command = "rm -rf " + (target / "morna").string() + " && cp -r " +
                              (content / "StreamingAssets").string() + " " +
                              (target / "morna").string() +
                              (sync ? " && sync -f " + (target / "morna").string() : "");
  for (auto _ : state) {
    const auto start = Clock::now();
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("cp failed");
    }
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  fs::remove_all(target);
}
BENCHMARK(BM_CopyRecursive)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("sync")
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5);

}  // namespace
