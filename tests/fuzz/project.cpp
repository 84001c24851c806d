// project.json of a game folder.
#include "app/project.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // LoadProject takes a folder, so the input goes to a fixed name there, and each input overwrites
  // the last.
  fuzz::WriteScratchFile("project.json", fuzz::AsText(data, size));
  (void)app::LoadProject(fuzz::ScratchFolder());
  return 0;
}
