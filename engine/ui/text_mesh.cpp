/*
 * Holds the setters with a finite check and hands the component's state to a Reflector. Values
 * with a rule go through their setters there too, so the checks here and the clamps in the header
 * apply to reflected values as well as to calls from code.
 */
#include "engine/ui/text_mesh.h"

#include <cmath>

#include "engine/base/reflector.h"

namespace engine {

// Sizes and spacing refuse values that are not finite, so a drawer never meets them.
void TextMesh::setCharacterSize(float size) {
  // A NaN or an infinity leaves the old size in place; zero and negative sizes pass.
  if (std::isfinite(size)) {
    m_CharacterSize = size;
  }
}

void TextMesh::setLineSpacing(float spacing) {
  if (std::isfinite(spacing)) {
    m_LineSpacing = spacing;
  }
}

void TextMesh::setOffsetZ(float z) {
  if (std::isfinite(z)) {
    m_OffsetZ = z;
  }
}

void TextMesh::Reflect(Reflector& r) {
  r.Field("text", m_Text);
  // Bound directly, as the text has no rule to keep. A tabSize of 0 goes through its setter and is
  // stored as 1.
  r.Property(
      "fontSize", [this] { return m_FontSize; }, [this](int v) { setFontSize(v); });
  r.Property(
      "characterSize", [this] { return m_CharacterSize; },
      [this](float v) { setCharacterSize(v); });
  r.Property(
      "lineSpacing", [this] { return m_LineSpacing; }, [this](float v) { setLineSpacing(v); });
  r.Field("anchor", m_Anchor);
  r.Field("alignment", m_Alignment);
  r.Property(
      "tabSize", [this] { return m_TabSize; }, [this](int v) { setTabSize(v); });
  r.Field("richText", m_RichText);
  r.Field("color", m_Color);
  r.Property(
      "offsetZ", [this] { return m_OffsetZ; }, [this](float v) { setOffsetZ(v); });
}

}  // namespace engine
