// Polling of web requests for tests that wait on them without frames: PumpUntil polls the
// running requests until a condition holds; SendAndWait sends one and waits for its end.
// Header only; the test links engine_net.
#pragma once

#include <chrono>
#include <memory>
#include <thread>

#include "engine/net/web_request.h"

namespace morna_test {

// Polls the running requests until `done` holds or `seconds` have passed; true if it held.
template <class Pred>
bool PumpUntil(Pred done, double seconds = 10.0) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    engine::WebRequest::PollAll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Sends `request` and polls until it has ended (at most `seconds`).
inline bool SendAndWait(const std::shared_ptr<engine::WebRequest>& request, double seconds = 10.0) {
  request->Send();
  return PumpUntil([&] { return request->isDone(); }, seconds);
}

}  // namespace morna_test
