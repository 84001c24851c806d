#include "engine/log/log.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/log/traced_error.h"

namespace engine::log {
namespace {

struct State {
  // Guards the sink and listener lists.
  std::mutex listMutex;
  // Serialises writes to the sinks, so entries reach every sink in the same order.
  std::mutex writeMutex;
  // Serialises listener calls across threads.
  std::mutex eventMutex;
  std::vector<std::shared_ptr<LogSink>> sinks{std::make_shared<StderrSink>()};
  std::vector<std::pair<int, std::shared_ptr<Listener>>> listeners;
  int nextId = 1;
};

// Never destroyed, so code that logs during static destruction still finds it.
State& GetState() {
  static State* state = new State;
  return *state;
}

// Per-thread guards against re-entry from a sink or a listener.
thread_local bool t_inSinks = false;
thread_local bool t_inEvent = false;

// A failing sink or listener must not turn a log call into a failure of the caller's code;
// the failure is reported straight to standard error instead.
template <typename Fn>
void Guarded(const char* what, Fn&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "error: log %s failed: %s\n", what, e.what());
  } catch (...) {
    std::fprintf(stderr, "error: log %s failed\n", what);
  }
}

class Flag {
 public:
  explicit Flag(bool& flag) : m_flag(flag) { m_flag = true; }
  ~Flag() { m_flag = false; }
  Flag(const Flag&) = delete;
  Flag& operator=(const Flag&) = delete;

 private:
  bool& m_flag;
};

}  // namespace

void Write(LogLevel level, std::string_view message, std::string_view stackTrace) {
  if (t_inSinks) {
    return;  // a sink that logs would recurse into itself
  }
  State& s = GetState();
  LogEntry entry{level, std::string(message), std::string(stackTrace)};
  {
    std::vector<std::shared_ptr<LogSink>> sinks;
    {
      std::lock_guard lock(s.listMutex);
      sinks = s.sinks;
    }
    std::lock_guard lock(s.writeMutex);
    Flag guard(t_inSinks);
    for (const auto& sink : sinks) {
      Guarded("sink", [&] { sink->Write(entry); });
    }
  }
  if (t_inEvent) {
    return;  // logged from inside a listener: written above, no second event
  }
  std::vector<std::shared_ptr<Listener>> listeners;
  {
    std::lock_guard lock(s.listMutex);
    if (s.listeners.empty()) {
      return;
    }
    listeners.reserve(s.listeners.size());
    for (const auto& [id, listener] : s.listeners) {
      listeners.push_back(listener);
    }
  }
  std::lock_guard lock(s.eventMutex);
  Flag guard(t_inEvent);
  for (const auto& listener : listeners) {
    Guarded("listener", [&] { (*listener)(entry); });
  }
}

void Info(std::string_view message) {
  Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
  Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
  Write(LogLevel::Error, message);
}
void Exception(std::string_view message, std::string_view stackTrace) {
  Write(LogLevel::Exception, message, stackTrace);
}
void Assert(std::string_view message) {
  Write(LogLevel::Assert, message);
}

void CurrentException(std::string_view context) {
  CaughtException(context, std::current_exception());
}

void CaughtException(std::string_view context, std::exception_ptr error) {
  std::string message(context);
  message += ": ";
  std::string traceback;
  try {
    if (error) {
      std::rethrow_exception(error);
    }
    message += "unknown exception";
  } catch (const TracedError& e) {
    message += e.message();
    traceback = e.traceback();
  } catch (const std::exception& e) {
    message += e.what();
  } catch (...) {
    message += "unknown exception";
  }
  Write(LogLevel::Exception, message, traceback);
}

std::string DescribeException(std::exception_ptr error) {
  try {
    if (error) {
      std::rethrow_exception(error);
    }
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "unknown exception";
}

void AddSink(std::shared_ptr<LogSink> sink) {
  if (!sink) {
    return;
  }
  State& s = GetState();
  std::lock_guard lock(s.listMutex);
  s.sinks.push_back(std::move(sink));
}

void RemoveSink(const std::shared_ptr<LogSink>& sink) {
  State& s = GetState();
  std::lock_guard lock(s.listMutex);
  s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void ResetSinks() {
  State& s = GetState();
  auto stderrSink = std::make_shared<StderrSink>();
  std::lock_guard lock(s.listMutex);
  s.sinks.clear();
  s.sinks.push_back(std::move(stderrSink));
}

void ClearSinks() {
  State& s = GetState();
  std::lock_guard lock(s.listMutex);
  s.sinks.clear();
}

int Subscribe(Listener listener) {
  State& s = GetState();
  auto shared = std::make_shared<Listener>(std::move(listener));
  std::lock_guard lock(s.listMutex);
  int id = s.nextId++;
  if (*shared) {
    s.listeners.emplace_back(id, std::move(shared));
  }
  return id;
}

void Unsubscribe(int id) {
  State& s = GetState();
  std::lock_guard lock(s.listMutex);
  auto& l = s.listeners;
  l.erase(std::remove_if(l.begin(), l.end(), [id](const auto& p) { return p.first == id; }),
          l.end());
}

void UnsubscribeAll() {
  State& s = GetState();
  std::lock_guard lock(s.listMutex);
  s.listeners.clear();
}

}  // namespace engine::log
