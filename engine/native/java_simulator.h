// JavaSimulator: the desktop stand-in for the Java side. Every call is logged as one info line
// "java: CLASS.METHOD" (never its argument, which may carry user data); answers and later
// messages to receiver objects come from a Simulation (loaded from a JSON file with
// LoadSimulation); a record file, when set, gets every call appended as one JSON line
// {"class": ..., "method": ..., "arg": ...}. A call without an answer returns null.
//
// Messages are counted in frames: a BeginFrame hook of the Runtime (installed with the first
// pending message) sends each one through SendFromJava at the start of the frame it is due in,
// so the receiver gets it in that same frame's message delivery. Main thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.h"
#include "engine/native/java_bridge.h"
#include "engine/native/sim_file.h"

namespace engine::native {

class JavaSimulator final : public JavaBackend {
 public:
  JavaSimulator() = default;
  ~JavaSimulator() override;
  JavaSimulator(const JavaSimulator&) = delete;
  JavaSimulator& operator=(const JavaSimulator&) = delete;

  void CallVoid(std::string_view className, std::string_view method,
                const std::optional<std::string>& arg) override;
  std::optional<std::string> CallString(std::string_view className, std::string_view method,
                                        const std::optional<std::string>& arg) override;

  // Replaces the answers with those of a simulation file. A failure names the file (and the
  // answers stay as they were).
  Status Load(const std::filesystem::path& file);
  void SetSimulation(Simulation simulation);

  // Appends every later call to `file` (created if missing). An empty path stops recording.
  // On failure recording stays as it was.
  Status SetRecordFile(const std::filesystem::path& file);

  // Messages waiting for their frame.
  std::size_t pendingMessages() const;

  // No answers, no pending messages, no record file, hook removed.
  void Reset();

 private:
  struct Pending {
    SimMessage message;
    std::int64_t dueFrame;
  };

  // Logs, records and schedules the messages of one call; returns its result (may be null).
  std::optional<std::string> Serve(std::string_view className, std::string_view method,
                                   const std::optional<std::string>& arg);
  void Record(std::string_view className, std::string_view method,
              const std::optional<std::string>& arg);
  void OnBeginFrame();

  mutable std::mutex m_Mutex;
  Simulation m_Simulation;
  std::vector<Pending> m_Pending;
  std::int64_t m_Frame = 0;  // BeginFrame hooks seen since the hook was installed
  int m_HookId = 0;
  std::ofstream m_Record;
  std::filesystem::path m_RecordPath;
};

// The process-wide simulator (the default back end).
JavaSimulator& Simulator();

// The two desktop options of `morna run`: --sdk-sim FILE and --sdk-record FILE. Both act on the
// process-wide simulator.
Status LoadSimulation(const std::filesystem::path& file);
Status SetRecordFile(const std::filesystem::path& file);

// Back to a simulator with no answers, no pending messages and no record file (tests).
void ResetSimulation();

}  // namespace engine::native
