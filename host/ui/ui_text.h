// CUIText: the game's UI text. It is an engine text that also carries a localisation key set in
// the editor (0: none); the tween helper tells it from other texts (its Fade and Text operations
// only take a CUIText).
#pragma once

#include <cstdint>

#include "engine/ui/text.h"

namespace host {

class CUIText : public engine::Text {
 public:
  std::int32_t textKey() const { return m_TextKey; }
  void setTextKey(std::int32_t key) { m_TextKey = key; }

 private:
  std::int32_t m_TextKey = 0;
};

}  // namespace host
