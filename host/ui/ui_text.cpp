/*
 * Turns a pending localisation key into label text. Both setTextKey and Start end in RefreshText,
 * which asks the source kept in the current host state.
 */
#include "host/ui/ui_text.h"

#include <fmt/format.h>

#include <utility>

#include "engine/base/reflector.h"
#include "engine/log/log.h"
#include "host/core/host_context.h"

namespace host {
namespace {

struct UiTextSourceState {
  UiTextSource source;
};

}  // namespace

void SetUiTextSource(UiTextSource source) {
  CurrentHostState<UiTextSourceState>().source = std::move(source);
}

void CUIText::setTextKey(std::int32_t key) {
  m_TextKey = key;
  RefreshText();
}

void CUIText::Start() {
  engine::Text::Start();
  RefreshText();
}

void CUIText::RefreshText() {
  if (m_TextKey == 0) {
    return;
  }
  // A copy: asking the scripts may replace the source.
  const UiTextSource source = CurrentHostState<UiTextSourceState>().source;
  if (!source) {
    engine::log::Error(
        fmt::format("CUIText Error : no text source for key {} on '{}'", m_TextKey, name()));
    return;
  }
  setText(source(m_TextKey));
  // Cleared only after the source has answered, so a later refresh, such as Start after
  // setTextKey, returns early and leaves the text as it is.
  m_TextKey = 0;
}

void CUIText::Reflect(engine::Reflector& r) {
  engine::Text::Reflect(r);
  r.Field("textKey", m_TextKey);
}

}  // namespace host
