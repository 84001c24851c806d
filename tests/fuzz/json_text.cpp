// The shared JSON reader of outside files and the duplicate-key scan that `morna pack` runs on
// bundles.json, and the case folding of bundle names.
#include "engine/common/json_text.h"
#include "engine/common/text.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::AsText(data, size);
  if (engine::json_text::ParseOrdered(text)) {
    (void)engine::json_text::FindDuplicateKeys(text);
  }
  (void)engine::text::FoldCase(text);
  return 0;
}
