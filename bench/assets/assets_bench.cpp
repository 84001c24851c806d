// Resource hot paths: a typed-loader call on a loaded bundle (table lookups only), asynchronous
// opens of 100 bundles, and the memory that unloading 200 MiB of textures gives back.
#include <benchmark/benchmark.h>

#include <fstream>
#include <thread>

#include "engine/app/application.h"
#include "engine/assets/bundle.h"
#include "engine/assets/bundle_open_request.h"
#include "engine/assets/texture.h"
#include "engine/loop/runtime.h"
#include "host/resource/resource_mgr.h"
#include "tests/support/bundle_fixture.h"

namespace {

using namespace morna_test;

// Resident memory of this process in MiB (from /proc/self/statm).
double ResidentMiB() {
  // The second field of statm counts resident pages, so the first is read only to get past it. For
  // example, 25600 pages of 4096 bytes give 100 MiB; if the file can't be opened the result is 0.
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) /
         (1024.0 * 1024.0);
}

// A storage folder W whose bundle root holds what `define` packs.
class Storage {
 public:
  explicit Storage(const std::function<void(BundleSource&)>& define) {
    // These are static, process-wide settings, so each benchmark starts from a reset and builds
    // its Storage before calling the manager's Init.
    engine::Runtime::Reset();
    engine::Application::Reset();
    engine::Application::setPersistentDataPath((m_Dir.path() / "w").string());
    BundleSource src(m_Dir.path() / "src");
    define(src);
    // A throw here leaves the constructor, so ~Storage doesn't run; only m_Dir, already built, is
    // destroyed.
    const auto result = src.Pack(root());
    if (!result.ok()) {
      throw std::runtime_error(result.error());
    }
  }
  // The body runs before m_Dir is destroyed, so bundles are unloaded while the folder object still
  // exists.
  ~Storage() {
    engine::Runtime::Reset();
    engine::Bundle::UnloadAll(true);
  }
  fs::path root() const { return m_Dir.path() / "w" / "morna"; }

 private:
  ScratchDir m_Dir;
};

void BM_TypedLoaderOnLoadedBundle(benchmark::State& state) {
  Storage storage([](BundleSource& src) {
    src.File("common/base.txt", "base")
        .File("ui/icon.png", PngBytes(16, 16))
        .File("ui/note.txt", "note")
        .Define("common", {"common/base.txt"})
        .Define("ui", {"ui/icon.png", "ui/note.txt"}, {"common"});
  });
  host::CResourceMgr& mgr = *host::CResourceMgr::Instance();
  mgr.Init();
  // Called once outside the timed loop, so that opening the bundle isn't measured. After
  // SkipWithError the loop below runs no iterations.
  if (!mgr.LoadSprite("ui", "icon")) {
    state.SkipWithError("no sprite");
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(mgr.LoadSprite("ui", "icon"));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedLoaderOnLoadedBundle);

// Packs b0 to b99 with three assets each: the same two shared files and a text file of the
// bundle's own.
void Define100(BundleSource& src) {
  src.File("shared/icon.png", PngBytes(64, 64)).File("shared/data.json", R"({"a": 1})");
  for (int i = 0; i < 100; ++i) {
    const std::string name = "b" + std::to_string(i);
    src.File(name + "/text.txt", name)
        .Define(name, {"shared/icon.png", "shared/data.json", name + "/text.txt"});
  }
}

void BM_AsyncOpen100Bundles(benchmark::State& state) {
  Storage storage(Define100);
  for (auto _ : state) {
    std::vector<std::shared_ptr<engine::BundleOpenRequest>> requests;
    // All 100 opens are requested before any is waited for, so they may overlap.
    for (int i = 0; i < 100; ++i) {
      requests.push_back(engine::Bundle::OpenAsync(storage.root() / ("b" + std::to_string(i))));
    }
    // Waiting in request order still costs only as long as the slowest open, since finished
    // requests pass straight through.
    for (const auto& r : requests) {
      while (!r->isDone()) {
        std::this_thread::yield();  // a frame would poll here
      }
      if (!r->bundle()) {
        state.SkipWithError("open failed");
      }
    }
    // Unloading is left out of the time, but it must happen, so that the next iteration opens the
    // bundles afresh.
    state.PauseTiming();
    for (const auto& r : requests) {
      r->bundle()->Unload(true);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
// Wall-clock time is used because this thread mostly waits for the opens.
BENCHMARK(BM_AsyncOpen100Bundles)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same through the manager's queue: one open at a time, at most one taken per frame, the
// frames stepped back to back.
void BM_AsyncQueue100BundlesThroughTheManager(benchmark::State& state) {
  Storage storage(Define100);
  host::CResourceMgr& mgr = *host::CResourceMgr::Instance();
  mgr.Init();
  for (auto _ : state) {
    int done = 0;
    for (int i = 0; i < 100; ++i) {
      auto info = std::make_shared<host::CLoadInfo>();
      info->assetBundleName = "b" + std::to_string(i);
      info->assetBundlePath = (storage.root() / info->assetBundleName).string();
      // Takes whatever arguments the callback is given and only counts the call. The reference to
      // done stays valid because the iteration doesn't go on until all 100 calls have come.
      info->loadCompleted = [&done](auto&&...) { ++done; };
      mgr.LoadResObject(info, true);
    }
    while (done < 100) {
      engine::Runtime::Step(0.0);
    }
    state.PauseTiming();
    for (int i = 0; i < 100; ++i) {
      mgr.UnloadAssetBundle("b" + std::to_string(i));
    }
    // Unloads finish over later frames, so frames are stepped until nothing is waiting or in
    // progress; the next iteration then starts with an empty queue.
    while (mgr.waitingForUnloadCount() > 0 || mgr.isDeleting()) {
      engine::Runtime::Step(0.0);
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 100);
}
BENCHMARK(BM_AsyncQueue100BundlesThroughTheManager)->Unit(benchmark::kMillisecond)->UseRealTime();

// 50 textures of 1024 x 1024 RGBA8 (4 MiB each) in 5 bundles: 200 MiB of pixels.
void BM_UnloadReturnsTextureMemory(benchmark::State& state) {
  Storage storage([](BundleSource& src) {
    for (int b = 0; b < 5; ++b) {
      nlohmann::json assets = nlohmann::json::array();
      for (int t = 0; t < 10; ++t) {
        const std::string file = "t" + std::to_string(b) + "/tex" + std::to_string(t) + ".png";
        // The varying value fills the top byte and the low byte is always 0xff: x = 1, y = 2, t =
        // 3 gives 68, so the pixel is 0x440000ff.
        src.File(file, PngBytes(1024, 1024, [t](int x, int y) {
                   return static_cast<std::uint32_t>((x * 31 + y * 17 + t) & 0xff) << 24 | 0xffu;
                 }));
        assets.push_back(file);
      }
      src.Define("tex" + std::to_string(b), assets);
    }
  });
  host::CResourceMgr& mgr = *host::CResourceMgr::Instance();
  mgr.Init();
  double before = 0, loaded = 0, after = 0;
  for (auto _ : state) {
    before = ResidentMiB();
    std::size_t bytes = 0;
    for (int b = 0; b < 5; ++b) {
      const std::string bundle = "tex" + std::to_string(b);
      auto ab = mgr.LoadAssetBundle(bundle);
      for (int t = 0; t < 10; ++t) {
        // Summed from the loaded textures, so pixels_MiB reports what was really loaded, to
        // compare with the growth in resident memory.
        bytes += ab->LoadAsset<engine::Texture>("tex" + std::to_string(t))->byteSize();
      }
    }
    loaded = ResidentMiB();
    for (int b = 0; b < 5; ++b) {
      mgr.UnloadAssetBundle("tex" + std::to_string(b));
    }
    // Memory is sampled only after the unload queue has drained; an earlier reading would still
    // include textures waiting to go.
    while (mgr.waitingForUnloadCount() > 0 || mgr.isDeleting()) {
      engine::Runtime::Step(0.0);
    }
    after = ResidentMiB();
    state.counters["pixels_MiB"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
  }
  // The three readings are overwritten on each iteration, so the counters show the last one, whose
  // starting value already follows two full rounds of loading and unloading.
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_loaded_MiB"] = loaded;
  state.counters["rss_after_MiB"] = after;
}
BENCHMARK(BM_UnloadReturnsTextureMemory)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
