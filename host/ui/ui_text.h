// CUIText: the game's UI text. It is an engine text that also carries a localisation key set in
// the editor (0: none): before its first frame, and whenever a script writes `textKey`, a
// non-zero key is replaced by the scripts' text for it (the configuration manager's
// getLanguage, reached through the text source the script host plugs in) and reads 0 from then
// on. The tween helper tells it from other texts (its Fade and Text operations only take a
// CUIText).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/text.h"

namespace host {

// Where CUIText asks for the text of a key: the scripts' configuration, for the current run.
using UiTextSource = std::function<std::string(int key)>;
void SetUiTextSource(UiTextSource source);

class CUIText : public engine::Text {
 public:
  std::int32_t textKey() const { return m_TextKey; }
  // Stores the key and applies it at once (a scene file only stores it, see Reflect).
  void setTextKey(std::int32_t key);

  void Start() override;
  void Reflect(engine::Reflector& r) override;

 private:
  // A pending key becomes the text and is cleared. Without a text source the key stays
  // pending, with an error line.
  void RefreshText();

  std::int32_t m_TextKey = 0;
};

}  // namespace host
