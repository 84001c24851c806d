// Version codes (version.txt and the control file's version field): the input is a local and
// a remote code separated by the first line break, compared both ways.
#include "host/prepare/version_code.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  const std::size_t cut = text.find('\n');
  const std::string_view local = text.substr(0, cut);
  const std::string_view remote = cut == std::string_view::npos ? "" : text.substr(cut + 1);
  (void)host::ParseVersionCode(local);
  (void)host::ParseVersionCode(remote);
  (void)host::CompareVersionCodes(local, remote);
  (void)host::CompareVersionCodes(remote, local);
  return 0;
}
