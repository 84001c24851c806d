// Text: a graphic that shows a string in its rectangle with a font size, an alignment and a
// line spacing; with richText, markup tags (<b>, <i>, <color=...>, <size=...>) style the text
// and are not shown.
//
// Glyph shapes belong to the drawing layer. Here text is measured with the run's TextMetrics
// (the loaded font's advances) or, with no font, a fixed advance of half the font size per
// character, and a line height of fontSize × lineSpacing, which is what layouts read
// (preferredWidth/Height) and what the mesh is made of: one quad per visible character
// (spaces and tabs take room but get none), placed by the alignment.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/graphic.h"
#include "engine/ui/layout_interfaces.h"
#include "engine/ui/ui_types.h"

namespace engine {

// Whether a line longer than the rectangle breaks onto the next (Wrap) or runs past it.
enum class HorizontalWrapMode { Wrap, Overflow };

class Text : public Graphic, public LayoutInput {
 public:
  // Width of one character in font-size units.
  static constexpr float kAdvance = 0.5f;

  const std::string& text() const { return m_Text; }
  void setText(std::string text);
  int fontSize() const { return m_FontSize; }
  // At least 1.
  void setFontSize(int size);
  TextAnchor alignment() const { return m_Alignment; }
  void setAlignment(TextAnchor a);
  bool supportRichText() const { return m_RichText; }
  void setSupportRichText(bool v);
  float lineSpacing() const { return m_LineSpacing; }
  void setLineSpacing(float v);
  HorizontalWrapMode horizontalOverflow() const { return m_Wrap; }
  void setHorizontalOverflow(HorizontalWrapMode mode);
  // Best fit: the mesh uses the largest size from min to max whose lines fit the rectangle.
  bool resizeTextForBestFit() const { return m_BestFit; }
  void setResizeTextForBestFit(bool v);
  int resizeTextMinSize() const { return m_MinSize; }
  void setResizeTextMinSize(int size);
  int resizeTextMaxSize() const { return m_MaxSize; }
  void setResizeTextMaxSize(int size);
  // The size the mesh was last built with (fontSize unless best fit chose another).
  int drawnFontSize() const { return m_DrawnFontSize; }
  const std::string& font() const { return m_Font; }
  void setFont(std::string name);

  // The text as shown: markup removed when richText is on.
  std::string visibleText() const;
  // Removes markup tags, keeping everything else (an unclosed "<" stays as written).
  static std::string StripRichText(std::string_view text);
  // UTF-8 to code points; a malformed byte stands for itself.
  static std::u32string DecodeUtf8(std::string_view text);

  float minWidth() const override { return 0.0f; }
  float preferredWidth() const override;
  float flexibleWidth() const override { return -1.0f; }
  float minHeight() const override { return 0.0f; }
  float preferredHeight() const override;
  float flexibleHeight() const override { return -1.0f; }

  void Reflect(Reflector& r) override;

 protected:
  void OnPopulateMesh(VertexHelper& vh) override;

 private:
  // Lines of the visible text as written, as code points.
  std::vector<std::u32string> Lines() const;
  int LayoutSize(const Rect& box) const;

  std::string m_Text;
  int m_FontSize = 14;
  TextAnchor m_Alignment = TextAnchor::UpperLeft;
  bool m_RichText = true;
  float m_LineSpacing = 1.0f;
  std::string m_Font = "default";
  HorizontalWrapMode m_Wrap = HorizontalWrapMode::Overflow;
  bool m_BestFit = false;
  int m_MinSize = 10;
  int m_MaxSize = 40;
  int m_DrawnFontSize = 14;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::HorizontalWrapMode, {engine::HorizontalWrapMode::Wrap, "Wrap"},
                 {engine::HorizontalWrapMode::Overflow, "Overflow"});
