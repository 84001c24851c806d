// TextMesh: text shown in the 3D scene at its object's placement (not on a canvas): the
// string, its size (font size × character size, in scene units per font unit), where the
// object's origin sits on the text block (anchor), how lines align against each other, line
// spacing, tab size, rich-text tags and colour. Data only here; the window layer draws it.
#pragma once

#include <string>

#include "engine/base/component.h"
#include "engine/common/enum_names.h"
#include "engine/math/color.h"
#include "engine/ui/ui_types.h"

namespace engine {

enum class TextAlignment { Left, Center, Right };

class TextMesh : public Component {
 public:
  const std::string& text() const { return m_Text; }
  void setText(std::string text) { m_Text = std::move(text); }
  // 0: the font's own size.
  int fontSize() const { return m_FontSize; }
  void setFontSize(int size) { m_FontSize = size < 0 ? 0 : size; }
  float characterSize() const { return m_CharacterSize; }
  void setCharacterSize(float size);
  float lineSpacing() const { return m_LineSpacing; }
  void setLineSpacing(float spacing);
  TextAnchor anchor() const { return m_Anchor; }
  void setAnchor(TextAnchor anchor) { m_Anchor = anchor; }
  TextAlignment alignment() const { return m_Alignment; }
  void setAlignment(TextAlignment alignment) { m_Alignment = alignment; }
  // Spaces per tab, at least 1.
  int tabSize() const { return m_TabSize; }
  void setTabSize(int size) { m_TabSize = size < 1 ? 1 : size; }
  bool richText() const { return m_RichText; }
  void setRichText(bool v) { m_RichText = v; }
  Color color() const { return m_Color; }
  void setColor(Color c) { m_Color = c; }
  float offsetZ() const { return m_OffsetZ; }
  void setOffsetZ(float z);

  void Reflect(Reflector& r) override;

 private:
  std::string m_Text;
  int m_FontSize = 0;
  float m_CharacterSize = 1.0f;
  float m_LineSpacing = 1.0f;
  TextAnchor m_Anchor = TextAnchor::UpperLeft;
  TextAlignment m_Alignment = TextAlignment::Left;
  int m_TabSize = 4;
  bool m_RichText = true;
  Color m_Color = Color::White();
  float m_OffsetZ = 0.0f;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::TextAlignment, {engine::TextAlignment::Left, "Left"},
                 {engine::TextAlignment::Center, "Center"},
                 {engine::TextAlignment::Right, "Right"});
