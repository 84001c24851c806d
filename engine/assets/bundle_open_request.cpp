/*
 * Runs bundle opens on one background thread and hands each outcome back through its request.
 * Start puts a shared request on the loader's queue; Run takes it off, opens the file and calls
 * Finish, which stores bundle and error, sets the done flag and wakes whoever sits in Wait. Two
 * kinds of lock are in play: the loader's guards the queue and the stop flag, a request's guards
 * its result.
 */
#include "engine/assets/bundle_open_request.h"

#include <deque>
#include <exception>
#include <string>
#include <thread>

#include "engine/assets/bundle.h"

namespace engine {

// The background thread that opens bundles, started with the first request. It finishes the
// request it is working on when the program ends and drops the rest.
class BundleLoaderThread {
 public:
  static BundleLoaderThread& Get() {
    static BundleLoaderThread instance;
    return instance;
  }

  void Enqueue(std::shared_ptr<BundleOpenRequest> request) {
    {
      std::lock_guard lock(m_Mutex);
      // Checked and started under the lock, so two first callers cannot both start a thread. Run
      // then blocks on this mutex until the request is queued.
      if (!m_Thread.joinable()) {
        m_Thread = std::thread([this] { Run(); });
      }
      m_Queue.push_back(std::move(request));
    }
    m_Wake.notify_one();
  }

  ~BundleLoaderThread() {
    {
      std::lock_guard lock(m_Mutex);
      m_Stop = true;
    }
    m_Wake.notify_one();
    if (m_Thread.joinable()) {
      m_Thread.join();
    }
  }

 private:
  void Run() {
    for (;;) {
      // Declared outside the locked block: the open runs without the mutex, so Enqueue need not
      // wait for it, and this reference keeps the request alive even if the caller has dropped its
      // own.
      std::shared_ptr<BundleOpenRequest> request;
      {
        std::unique_lock lock(m_Mutex);
        m_Wake.wait(lock, [this] { return m_Stop || !m_Queue.empty(); });
        if (m_Stop) {
          return;
        }
        request = std::move(m_Queue.front());
        m_Queue.pop_front();
      }
      OpenAndFinish(*request);
    }
  }

  // Nothing thrown while opening may leave this thread (that would end the process): it
  // becomes the request's error.
  static void OpenAndFinish(BundleOpenRequest& request) {
    try {
      Result<std::shared_ptr<Bundle>> bundle =
          Bundle::OpenUnregistered(request.path(), request.maxEntryBytes());
      if (bundle) {
        // Done before Finish, so whoever sees the request done finds the bundle registered
        // already.
        Bundle::Register(*bundle);
      }
      request.Finish(bundle.value_or(nullptr), bundle.error());
    } catch (const std::exception& e) {
      request.Finish(nullptr, std::string("cannot open: ") + e.what());
    } catch (...) {
      request.Finish(nullptr, "cannot open: unknown error");
    }
  }

  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::shared_ptr<BundleOpenRequest>> m_Queue;
  std::thread m_Thread;
  bool m_Stop = false;
};

std::shared_ptr<BundleOpenRequest> BundleOpenRequest::Start(const std::filesystem::path& path,
                                                            std::uint64_t maxEntryBytes) {
  auto request = std::make_shared<BundleOpenRequest>(Key{}, path, maxEntryBytes);
  BundleLoaderThread::Get().Enqueue(request);
  return request;
}

std::shared_ptr<Bundle> BundleOpenRequest::bundle() const {
  if (!isDone()) {
    return nullptr;
  }
  std::lock_guard lock(m_Mutex);
  return m_Bundle;
}

std::string BundleOpenRequest::error() const {
  if (!isDone()) {
    return {};
  }
  std::lock_guard lock(m_Mutex);
  return m_Error;
}

void BundleOpenRequest::Wait() const {
  std::unique_lock lock(m_Mutex);
  m_Finished.wait(lock, [this] { return m_Done.load(std::memory_order_acquire); });
}

void BundleOpenRequest::Finish(std::shared_ptr<Bundle> bundle, std::string error) {
  {
    std::lock_guard lock(m_Mutex);
    m_Bundle = std::move(bundle);
    m_Error = std::move(error);
    // Set last and under the mutex: a reader that sees true finds both results in place, and a
    // Wait that has just checked the flag cannot miss the wake-up.
    m_Done.store(true, std::memory_order_release);
  }
  m_Finished.notify_all();
}

}  // namespace engine
