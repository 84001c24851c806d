// update_control.txt, the hot-update control file: read as each platform reads it, and the
// version it gives compared with the local one, as the preparation sequence does next.
#include "host/prepare/control_file.h"
#include "host/prepare/version_code.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  for (engine::Platform platform : {engine::Platform::Android, engine::Platform::IOS,
                                    engine::Platform::Editor, engine::Platform::Desktop}) {
    host::HotUpdateInfo info;
    host::ResolveServerInfo(text, platform, info);
    (void)host::CompareVersionCodes("1.0.0.0", info.serverVersionCode);
  }
  return 0;
}
