// Speed of CUtility's hashing and DES. The file hash is measured against the system's md5sum
// on the same 256 MiB file (both read it from the page cache); the goal is at least 0.9x its
// throughput.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <system_error>
#include <vector>

#include "host/util/utility.h"

namespace {

namespace fs = std::filesystem;

// 2^28 bytes, or 268,435,456.
constexpr std::size_t kBigFile = 256u << 20;

// A 256 MiB file of pseudo-random bytes in a folder of its own, made on first use and removed
// with the folder when the program ends.
class BigFileHolder {
 public:
  // The process id in the folder name keeps two runs at the same time apart, and the fixed seed
  // writes the same bytes each time.
  BigFileHolder() {
    m_Dir = fs::temp_directory_path() / ("morna-bench-" + std::to_string(::getpid()));
    fs::create_directories(m_Dir);
    m_File = (m_Dir / "big.bin").string();
    std::ofstream out(m_File, std::ios::binary);
    std::mt19937_64 rng(42);
    // One chunk is 1 MiB, or 131,072 words of 8 bytes. 256 chunks give exactly kBigFile, as it is
    // a whole multiple of the chunk.
    std::vector<std::uint64_t> chunk((1u << 20) / sizeof(std::uint64_t));
    for (std::size_t written = 0; written < kBigFile; written += chunk.size() * 8) {
      for (auto& v : chunk) {
        v = rng();
      }
      out.write(reinterpret_cast<const char*>(chunk.data()),
                static_cast<std::streamsize>(chunk.size() * 8));
    }
  }
  ~BigFileHolder() {
    // With an error code, a failed removal is ignored instead of throwing out of the destructor,
    // which would end the program.
    std::error_code ec;
    fs::remove_all(m_Dir, ec);
  }
  // A copy would remove the folder when destroyed while the other holder still names it.
  BigFileHolder(const BigFileHolder&) = delete;
  BigFileHolder& operator=(const BigFileHolder&) = delete;
  const std::string& file() const { return m_File; }

 private:
  fs::path m_Dir;
  std::string m_File;
};

// The static is built on the first call, so a run that selects neither file benchmark never writes
// the file.
const std::string& BigFile() {
  static const BigFileHolder holder;
  return holder.file();
}

void BM_Md5file_256MiB(benchmark::State& state) {
  // Fetched before the loop, which keeps the writing of the file out of the timing.
  const std::string& file = BigFile();
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::CUtility::Md5file(file));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigFile));
}
BENCHMARK(BM_Md5file_256MiB)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Md5sumCommand_256MiB(benchmark::State& state) {
  // The quotes keep a path with spaces as one shell word.
  const std::string command = "md5sum '" + BigFile() + "' > /dev/null";
  for (auto _ : state) {
    // Each iteration also pays for starting a shell and the md5sum process.
    if (std::system(command.c_str()) != 0) {
      state.SkipWithError("md5sum failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kBigFile));
}
// Wall time is needed because the hashing runs in a child process, whose CPU time is not this
// process's.
BENCHMARK(BM_Md5sumCommand_256MiB)->UseRealTime()->Unit(benchmark::kMillisecond)->MinTime(3.0);

void BM_Md5_32Bytes(benchmark::State& state) {
  const std::string text(32, 'k');
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::CUtility::Md5(text));
  }
}
BENCHMARK(BM_Md5_32Bytes);

void BM_DesEncrypt(benchmark::State& state) {
  const std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5A);
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::CUtility::DesEncrypt(data, "plumTide"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DesEncrypt)->Arg(64)->Arg(4 << 10)->Arg(1 << 20);

void BM_DesDecrypt(benchmark::State& state) {
  const std::vector<std::uint8_t> data(static_cast<std::size_t>(state.range(0)), 0x5A);
  // Encrypted once outside the loop. The throughput below counts plain bytes, not the length of
  // the cipher text.
  const std::string cipher = host::CUtility::DesEncrypt(data, "plumTide");
  for (auto _ : state) {
    benchmark::DoNotOptimize(host::CUtility::DesDecrypt(cipher, "plumTide"));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DesDecrypt)->Arg(64)->Arg(1 << 20);

}  // namespace
