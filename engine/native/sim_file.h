// The answers of the desktop Java simulator: for a class and method, the string to return and
// the messages to send back to scene objects a number of frames later. ParseSimulation reads
// them from the JSON text of a simulation file (docs/sdk-sim.md describes the format).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.h"

namespace engine::native {

// A message the simulated Java side sends after a call.
struct SimMessage {
  std::string object;  // receiver scene object name
  std::string method;  // message method of its component
  std::string text;
  int afterFrames = 1;  // 1: delivered at the start of the next frame
};

// What the simulated Java side does for one class and method.
struct SimAnswer {
  std::optional<std::string> result;  // returned by string-returning calls; empty is null
  std::vector<SimMessage> messages;   // sent after every call, in this order
};

struct Simulation {
  // Class name -> method name -> answer.
  std::map<std::string, std::map<std::string, SimAnswer, std::less<>>, std::less<>> answers;

  // The answer for a call, or nullptr when the file gives none.
  const SimAnswer* Find(std::string_view className, std::string_view method) const;
};

// Reads the JSON text of a simulation file; a failure names the offending entry.
Result<Simulation> ParseSimulation(std::string_view jsonText);

}  // namespace engine::native
