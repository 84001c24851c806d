// The language texts of the preparation panel (the built-in text asset "language").
#include "host/prepare/ui_game_prepared_panel.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using Texts = host::CUIGamePreparedPanel::languageJson;
  engine::Result<Texts> texts = Texts::Parse(fuzz::AsText(data, size));
  if (texts) {
    for (const char* language : {"zh", "ft", "en", "de", "es", "fr", "pt", "xx"}) {
      (void)texts->getLanguageStr(language, "title");
    }
  }
  return 0;
}
