// bundle.json, the description inside every bundle: parsed, and a parsed one written back and
// read again, which must give the same description.
#include <cstdlib>

#include "engine/assets/bundle_format.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Result<engine::BundleDescription> parsed =
      engine::ParseBundleDescription(fuzz::AsText(data, size));
  if (!parsed) {
    return 0;
  }
  const std::string written = engine::BundleDescriptionToJson(*parsed);
  engine::Result<engine::BundleDescription> again = engine::ParseBundleDescription(written);
  if (!again || engine::BundleDescriptionToJson(*again) != written) {
    std::abort();  // the writer and the reader disagree
  }
  return 0;
}
