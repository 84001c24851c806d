// The dependency manifest of a bundle build: parsed, asked for every bundle's dependencies,
// and written back and read again, which must give the same manifest.
#include <cstdlib>

#include "engine/assets/bundle_manifest.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  engine::Result<engine::BundleManifest> manifest =
      engine::BundleManifest::Parse(fuzz::AsText(data, size));
  if (!manifest) {
    return 0;
  }
  for (const std::string& name : manifest->GetAllBundles()) {
    (void)manifest->GetAllDependencies(name);
    (void)manifest->GetDirectDependencies(name);
  }
  const std::string written = manifest->ToJson();
  engine::Result<engine::BundleManifest> again = engine::BundleManifest::Parse(written);
  if (!again || again->ToJson() != written) {
    std::abort();  // the writer and the reader disagree
  }
  return 0;
}
