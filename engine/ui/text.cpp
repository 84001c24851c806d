/*
 * Turns a UTF-8 string into quads and preferred sizes. Both start from Lines, which takes the
 * visible text, decodes it to code points and splits it at newlines; LayoutLines then wraps the
 * result where wrapping applies. Setters mark the graphic dirty, either wholly or the vertices
 * alone, and OnPopulateMesh works from the stored state when the mesh is built.
 */
#include "engine/ui/text.h"

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/ui/text_layout.h"
#include "engine/ui/text_metrics.h"

namespace engine {
namespace {

// Takes what stands between the angle brackets. A leading slash and everything from '=' on are
// ignored, so "/b" and "color=red" match; names are case-sensitive, so "B" does not.
bool IsTagName(std::string_view tag) {
  if (!tag.empty() && tag.front() == '/') {
    tag.remove_prefix(1);
  }
  const std::size_t eq = tag.find('=');
  const std::string_view name = tag.substr(0, eq);
  return name == "b" || name == "i" || name == "color" || name == "size" || name == "material" ||
         name == "quad";
}

}  // namespace

// The lead byte gives the number of bytes to follow, and each of those adds six bits: E2 82 AC
// starts as 2, becomes 0x82 and ends as 0x20AC.
std::u32string Text::DecodeUtf8(std::string_view s) {
  std::u32string out;
  for (std::size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    if (c >= 0x80 && c < 0xC0) {
      extra = 0;
    }
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    // A sequence cut short by the end of the string fails here, before a byte past the end is
    // read.
    bool ok = i + static_cast<std::size_t>(extra) < s.size();
    for (int k = 1; ok && k <= extra; ++k) {
      const auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
      ok = (n & 0xC0) == 0x80;
      cp = (cp << 6) | (n & 0x3F);
    }
    // Only the lead byte is used up, so the bytes after it are decoded afresh and a valid
    // character among them survives.
    if (!ok) {
      cp = c;
      extra = 0;
    }
    out.push_back(cp);
    i += 1 + static_cast<std::size_t>(extra);
  }
  return out;
}

namespace {}  // namespace

void Text::setText(std::string text) {
  if (text == m_Text) {
    return;
  }
  m_Text = std::move(text);
  SetAllDirty();
}

void Text::setFontSize(int size) {
  size = std::max(size, 1);
  if (size == m_FontSize) {
    return;
  }
  m_FontSize = size;
  SetAllDirty();
}

void Text::setAlignment(TextAnchor a) {
  if (a == m_Alignment) {
    return;
  }
  m_Alignment = a;
  // Alignment places the lines but leaves the preferred sizes unchanged, so the vertices alone are
  // marked.
  SetVerticesDirty();
}

void Text::setSupportRichText(bool v) {
  if (v == m_RichText) {
    return;
  }
  m_RichText = v;
  SetAllDirty();
}

void Text::setLineSpacing(float v) {
  if (v == m_LineSpacing) {
    return;
  }
  m_LineSpacing = v;
  SetAllDirty();
}

void Text::setHorizontalOverflow(HorizontalWrapMode mode) {
  if (mode == m_Wrap) {
    return;
  }
  m_Wrap = mode;
  SetAllDirty();
}

void Text::setResizeTextForBestFit(bool v) {
  if (v == m_BestFit) {
    return;
  }
  m_BestFit = v;
  // Preferred sizes use m_FontSize even with best fit on, so only the mesh depends on this flag.
  SetVerticesDirty();
}

void Text::setResizeTextMinSize(int size) {
  m_MinSize = std::max(size, 1);
  SetVerticesDirty();
}

void Text::setResizeTextMaxSize(int size) {
  m_MaxSize = std::max(size, 1);
  SetVerticesDirty();
}

void Text::setFont(std::string name) {
  if (name == m_Font) {
    return;
  }
  m_Font = std::move(name);
  SetAllDirty();
}

std::string Text::StripRichText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    if (text[i] == '<') {
      const std::size_t close = text.find('>', i + 1);
      // Unknown tags stay: "<b>Hi</b> <x>" becomes "Hi <x>". When no tag matches, the '<' alone is
      // copied and the scan resumes right after it, so "<<b>" still loses its "<b>".
      if (close != std::string_view::npos && IsTagName(text.substr(i + 1, close - i - 1))) {
        i = close + 1;
        continue;
      }
    }
    out.push_back(text[i]);
    ++i;
  }
  return out;
}

std::string Text::visibleText() const {
  return m_RichText ? StripRichText(m_Text) : m_Text;
}

std::vector<std::u32string> Text::Lines() const {
  // Starting with one line means the result is never an empty list; a final newline adds an empty
  // line. Carriage returns are dropped, so "\r\n" counts as one break.
  std::vector<std::u32string> lines(1);
  for (char32_t c : DecodeUtf8(visibleText())) {
    if (c == U'\n') {
      lines.emplace_back();
    } else if (c != U'\r') {
      lines.back().push_back(c);
    }
  }
  return lines;
}

float Text::preferredWidth() const {
  const TextMetrics* metrics = CurrentTextMetrics();
  float widest = 0.0f;
  for (const auto& line : Lines()) {
    widest = std::max(widest, LineWidth(metrics, line, m_FontSize));
  }
  return widest;
}

float Text::preferredHeight() const {
  // Lines returns one empty line for an empty string, which would otherwise be given a full line's
  // height.
  if (m_Text.empty()) {
    return 0.0f;
  }
  std::size_t lines = Lines().size();
  if (const UIRect* rt = rectTransform(); rt != nullptr && m_Wrap == HorizontalWrapMode::Wrap) {
    lines = LayoutLines(Lines(), m_FontSize, rt->rect().width, true, CurrentTextMetrics()).size();
  }
  return static_cast<float>(lines) * static_cast<float>(m_FontSize) * m_LineSpacing;
}

int Text::LayoutSize(const Rect& box) const {
  if (!m_BestFit) {
    return m_FontSize;
  }
  return BestFitSize(Lines(), box, m_Wrap == HorizontalWrapMode::Wrap, m_LineSpacing, m_MinSize,
                     m_MaxSize, CurrentTextMetrics());
}

void Text::OnPopulateMesh(VertexHelper& vh) {
  const UIRect* rt = rectTransform();
  if (rt == nullptr || m_Text.empty()) {
    return;
  }
  const Rect r = rt->rect();
  const TextMetrics* metrics = CurrentTextMetrics();
  const int size = LayoutSize(r);
  m_DrawnFontSize = size;
  const float sizeUnits = static_cast<float>(size);
  const float lineHeight = sizeUnits * m_LineSpacing;
  const auto lines =
      LayoutLines(Lines(), size, r.width, m_Wrap == HorizontalWrapMode::Wrap, metrics);
  const float blockHeight = static_cast<float>(lines.size()) * lineHeight;
  const float hAlign = HorizontalAlignment(m_Alignment);
  const float fromTop = VerticalAlignmentFromTop(m_Alignment);
  // The free height is split by fromTop: with a height of 100, a block of 40 and fromTop 0.5, the
  // first line starts 30 below yMax. At that same fromTop, a block taller than the rectangle
  // starts above it.
  float top = r.yMax() - (r.height - blockHeight) * fromTop;
  const Color c = color();
  for (const auto& line : lines) {
    const float width = LineWidth(metrics, line, size);
    float x = r.xMin() + (r.width - width) * hAlign;
    for (char32_t ch : line) {
      const float advance = CharAdvance(metrics, ch, size);
      if (ch != U' ' && ch != U'\t') {
        // A quad is as tall as the font size; line spacing changes only the step down to the next
        // line.
        const float y0 = top - sizeUnits, y1 = top;
        vh.AddQuad({UIVertex{{x, y0, 0}, c, {0, 0}}, UIVertex{{x, y1, 0}, c, {0, 1}},
                    UIVertex{{x + advance, y1, 0}, c, {1, 1}},
                    UIVertex{{x + advance, y0, 0}, c, {1, 0}}});
      }
      x += advance;
    }
    top -= lineHeight;
  }
}

// Values go through the setters, so sizes that are read in are held to at least 1 and changes mark
// the graphic dirty.
void Text::Reflect(Reflector& r) {
  Graphic::Reflect(r);
  r.Property(
      "text", [this] { return m_Text; }, [this](std::string t) { setText(std::move(t)); });
  r.Property(
      "fontSize", [this] { return m_FontSize; }, [this](int s) { setFontSize(s); });
  r.Property(
      "alignment", [this] { return m_Alignment; }, [this](TextAnchor a) { setAlignment(a); });
  r.Property(
      "supportRichText", [this] { return m_RichText; }, [this](bool v) { setSupportRichText(v); });
  r.Property(
      "lineSpacing", [this] { return m_LineSpacing; }, [this](float v) { setLineSpacing(v); });
  r.Property(
      "font", [this] { return m_Font; }, [this](std::string f) { setFont(std::move(f)); });
  r.Property(
      "horizontalOverflow", [this] { return m_Wrap; },
      [this](HorizontalWrapMode m) { setHorizontalOverflow(m); });
  r.Property(
      "resizeTextForBestFit", [this] { return m_BestFit; },
      [this](bool v) { setResizeTextForBestFit(v); });
  r.Property(
      "resizeTextMinSize", [this] { return m_MinSize; },
      [this](int v) { setResizeTextMinSize(v); });
  r.Property(
      "resizeTextMaxSize", [this] { return m_MaxSize; },
      [this](int v) { setResizeTextMaxSize(v); });
}

}  // namespace engine
