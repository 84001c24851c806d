// settings.json of the data folder, applied over the compiled-in settings.
#include "host/core/app_const.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  host::CAppConst::ApplySettingsFile(
      fuzz::WriteScratchFile("settings.json", fuzz::AsText(data, size)));
  host::CAppConst::ResetSettings();
  return 0;
}
