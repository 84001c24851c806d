// The fixed-answers file of the local update server.
#include "app/serve_answers.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)app::ParseServeAnswers(fuzz::AsText(data, size), "answers.json");
  return 0;
}
