// BundleOpenRequest: a bundle file being opened on the background thread. The frame polls it;
// a routine waits for it with
//   WaitUntil opened{[r] { return r->isDone(); }};
//   co_await std::move(opened);
// (a named wait: GCC 12 destroys the lambda of a temporary co_await operand twice, which would
// release the captured request once too often). Once done it holds the bundle, or nothing and
// the reason.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

namespace engine {

class Bundle;

class BundleOpenRequest {
 public:
  // Queues the open for the background thread (one thread serves every request, in order).
  static std::shared_ptr<BundleOpenRequest> Start(const std::filesystem::path& path,
                                                  std::uint64_t maxEntryBytes);

  const std::filesystem::path& path() const { return m_Path; }
  // True once the open has finished, successfully or not. Safe to ask from any thread.
  bool isDone() const { return m_Done.load(std::memory_order_acquire); }
  float progress() const { return isDone() ? 1.0f : 0.0f; }
  // The opened bundle; nullptr before isDone and when the open failed.
  std::shared_ptr<Bundle> bundle() const;
  // Why the open failed ("" before isDone and on success).
  std::string error() const;
  // Blocks the calling thread until the open has finished.
  void Wait() const;

  // Public for make_shared; use Start.
  struct Key {};
  BundleOpenRequest(Key, std::filesystem::path path, std::uint64_t maxEntryBytes)
      : m_Path(std::move(path)), m_MaxEntryBytes(maxEntryBytes) {}
  std::uint64_t maxEntryBytes() const { return m_MaxEntryBytes; }

 private:
  friend class BundleLoaderThread;
  void Finish(std::shared_ptr<Bundle> bundle, std::string error);

  std::filesystem::path m_Path;
  std::uint64_t m_MaxEntryBytes;
  mutable std::mutex m_Mutex;
  mutable std::condition_variable m_Finished;
  std::shared_ptr<Bundle> m_Bundle;
  std::string m_Error;
  std::atomic<bool> m_Done{false};
};

}  // namespace engine
