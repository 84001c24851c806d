// Animator controllers (`.controller.json`): parsed, and every state looked up by its name.
#include <cstdlib>

#include "engine/assets/animator_controller.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto controller = engine::AnimatorController::Parse("fuzz", fuzz::AsText(data, size));
  if (!controller) {
    return 0;
  }
  for (const std::string& name : (*controller)->stateNames()) {
    if ((*controller)->FindState(name) == nullptr) {
      std::abort();  // a listed state must be found
    }
  }
  if ((*controller)->FindState((*controller)->defaultState()) == nullptr) {
    std::abort();
  }
  return 0;
}
