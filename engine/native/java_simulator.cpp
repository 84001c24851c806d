/*
 * Answers Java calls from a loaded Simulation and plays back the messages that go with an answer.
 * Both kinds of call go through Serve, which logs, records, looks up the answer and queues its
 * messages with a due frame; OnBeginFrame later sends those that are due. One mutex guards the
 * answers, the queue, the frame count and the record file. The free functions at the end act on
 * the shared simulator.
 */
#include "engine/native/java_simulator.h"
#include "engine/files/read_file.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sstream>
#include <utility>

#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"

namespace engine::native {

JavaSimulator::~JavaSimulator() {
  // The hook's callback captures this, so it must be gone before the object is. An id of 0 means
  // no hook is installed.
  if (m_HookId != 0) {
    Runtime::RemoveHook(m_HookId);
  }
}

void JavaSimulator::CallVoid(std::string_view className, std::string_view method,
                             const std::optional<std::string>& arg) {
  Serve(className, method, arg);
}

std::optional<std::string> JavaSimulator::CallString(std::string_view className,
                                                     std::string_view method,
                                                     const std::optional<std::string>& arg) {
  return Serve(className, method, arg);
}

std::optional<std::string> JavaSimulator::Serve(std::string_view className, std::string_view method,
                                                const std::optional<std::string>& arg) {
  log::Info("java: " + std::string(className) + "." + std::string(method));
  // Held to the end of the call because answer points into m_Simulation, which SetSimulation
  // replaces under the same mutex.
  std::lock_guard lock(m_Mutex);
  Record(className, method, arg);
  const SimAnswer* answer = m_Simulation.Find(className, method);
  if (answer == nullptr) {
    return std::nullopt;
  }
  if (!answer->messages.empty() && m_HookId == 0) {
    m_HookId = Runtime::AddHook(FramePhase::BeginFrame, [this] { OnBeginFrame(); });
  }
  for (const SimMessage& m : answer->messages) {
    // With m_Frame at 4 and afterFrames 2 the message is due at 6, the second BeginFrame from now.
    // Since OnBeginFrame counts up before it compares, afterFrames 0 and 1 both mean the next
    // BeginFrame.
    m_Pending.push_back({m, m_Frame + m.afterFrames});
  }
  return answer->result;
}

void JavaSimulator::Record(std::string_view className, std::string_view method,
                           const std::optional<std::string>& arg) {
  if (!m_Record.is_open()) {
    return;
  }
  nlohmann::ordered_json line;
  line["class"] = className;
  line["method"] = method;
  // Null marks a call without an argument, which keeps it distinct from an empty string.
  line["arg"] = arg ? nlohmann::ordered_json(*arg) : nlohmann::ordered_json(nullptr);
  // Arguments are opaque bytes to us; text that is not UTF-8 is written with replacement
  // characters rather than dropped.
  m_Record << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << '\n';
  // Flushing each line brings a write error to light in the check below, at the call that caused
  // it.
  m_Record.flush();
  if (!m_Record) {
    log::Error("java record file " + m_RecordPath.string() + ": write failed, recording stopped");
    // Closing makes the is_open test skip later calls, so the error is logged once.
    m_Record.close();
  }
}

void JavaSimulator::OnBeginFrame() {
  // Due messages are moved out under the lock and sent after it is released, so SendFromJava never
  // runs with m_Mutex held.
  std::vector<SimMessage> due;
  {
    std::lock_guard lock(m_Mutex);
    ++m_Frame;
    // The stable partition keeps queue order: at frame 6, entries due at 6, 9 and 6 become the two
    // 6s in their order, then the 9.
    auto notDue = std::stable_partition(m_Pending.begin(), m_Pending.end(),
                                        [&](const Pending& p) { return p.dueFrame <= m_Frame; });
    for (auto it = m_Pending.begin(); it != notDue; ++it) {
      due.push_back(std::move(it->message));
    }
    m_Pending.erase(m_Pending.begin(), notDue);
  }
  for (SimMessage& m : due) {
    SendFromJava(std::move(m.object), std::move(m.method), std::move(m.text));
  }
}

Status JavaSimulator::Load(const std::filesystem::path& file) {
  const Result<std::string> text = ReadWholeFile(file);
  if (!text) {
    return Fail("simulation file: " + text.error());
  }
  Result<Simulation> simulation = ParseSimulation(*text);
  if (!simulation) {
    return Fail("simulation file " + file.string() + ": " + simulation.error());
  }
  SetSimulation(std::move(*simulation));
  return Ok();
}

void JavaSimulator::SetSimulation(Simulation simulation) {
  // Only the answers change; messages already queued from the old ones are still sent.
  std::lock_guard lock(m_Mutex);
  m_Simulation = std::move(simulation);
}

Status JavaSimulator::SetRecordFile(const std::filesystem::path& file) {
  std::lock_guard lock(m_Mutex);
  if (file.empty()) {
    m_Record.close();
    m_RecordPath.clear();
    return Ok();
  }
  // Opened as a separate stream, so a failure leaves the current recording running. Append mode
  // keeps the lines already in the file.
  std::ofstream out(file, std::ios::binary | std::ios::app);
  if (!out) {
    return Fail("cannot open record file " + file.string() + ": " + std::strerror(errno));
  }
  m_Record = std::move(out);
  m_RecordPath = file;
  return Ok();
}

std::size_t JavaSimulator::pendingMessages() const {
  std::lock_guard lock(m_Mutex);
  return m_Pending.size();
}

void JavaSimulator::Reset() {
  std::lock_guard lock(m_Mutex);
  m_Simulation = {};
  m_Pending.clear();
  m_Frame = 0;
  m_Record.close();
  m_RecordPath.clear();
  if (m_HookId != 0) {
    Runtime::RemoveHook(m_HookId);
    // Back to 0 so that the next queued message installs a hook again, with frames counted from 0.
    m_HookId = 0;
  }
}

namespace {

struct SimulatorState {
  JavaSimulator simulator;
  // The frame driver is made first, so that its hook list is still there when the simulator
  // removes its hook.
  SimulatorState() { Runtime::focused(); }
};

}  // namespace

JavaSimulator& Simulator() {
  return CurrentState<SimulatorState>().simulator;
}

Status LoadSimulation(const std::filesystem::path& file) {
  return Simulator().Load(file);
}

Status SetRecordFile(const std::filesystem::path& file) {
  return Simulator().SetRecordFile(file);
}

// Clears the simulator in place, so references obtained from Simulator() stay valid.
void ResetSimulation() {
  Simulator().Reset();
}

}  // namespace engine::native
