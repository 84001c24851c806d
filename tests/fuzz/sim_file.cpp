// The answers file of the desktop Java simulator (--sdk-sim).
#include "engine/native/sim_file.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Result<engine::native::Simulation> simulation =
      engine::native::ParseSimulation(fuzz::AsText(data, size));
  if (simulation) {
    // Looks every parsed pair up again by its names. The result is dropped, so only a crash or a
    // sanitizer report makes an input fail.
    for (const auto& [className, methods] : simulation->answers) {
      for (const auto& [method, answer] : methods) {
        (void)simulation->Find(className, method);
      }
    }
  }
  return 0;
}
