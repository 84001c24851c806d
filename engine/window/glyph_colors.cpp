/*
 * Works out one colour per drawn glyph by walking the raw text with a stack of colours. Text
 * between tags is appended in the colour on top of the stack; an opening colour tag pushes and a
 * closing one pops. For "a<color=red>b</color>c" the result is base, red, base.
 */
#include "engine/window/glyph_colors.h"

#include <array>
#include <string>
#include <utility>

#include "engine/common/text.h"
#include "engine/ui/text.h"

namespace engine {
namespace {

void AppendGlyphs(std::string_view segment, Color color, std::vector<Color>& out) {
  for (char32_t c : Text::DecodeUtf8(segment)) {
    // These four characters have no quad in the mesh; Painter::DrawText skips the same ones, which
    // keeps colours and glyphs in step.
    if (c != U' ' && c != U'\t' && c != U'\n' && c != U'\r') {
      out.push_back(color);
    }
  }
}

}  // namespace

std::optional<Color> ParseTagColor(std::string_view value) {
  value = text::Trim(value, "\"' ");
  if (!value.empty() && value.front() == '#') {
    return Color::FromHex(value);
  }
  static constexpr std::array<std::pair<std::string_view, Color>, 12> kNames{{
      {"white", Color::White()},
      {"black", Color::Black()},
      {"red", Color::Red()},
      {"green", {0.0f, 0.5f, 0.0f, 1.0f}},
      {"lime", Color::Green()},
      {"blue", Color::Blue()},
      {"yellow", Color::Yellow()},
      {"cyan", {0.0f, 1.0f, 1.0f, 1.0f}},
      {"magenta", {1.0f, 0.0f, 1.0f, 1.0f}},
      {"grey", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"gray", {0.5f, 0.5f, 0.5f, 1.0f}},
      {"orange", {1.0f, 0.65f, 0.0f, 1.0f}},
  }};
  for (const auto& [name, color] : kNames) {
    if (text::EqualsIgnoreCase(value, name)) {
      return color;
    }
  }
  return std::nullopt;
}

std::vector<Color> GlyphColors(std::string_view raw, bool richText, Color base) {
  std::vector<Color> out;
  if (!richText) {
    AppendGlyphs(raw, base, out);
    return out;
  }
  // The base colour stays at the bottom and is never popped, so back() is valid even with surplus
  // closing tags.
  std::vector<Color> stack{base};
  std::size_t start = 0;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '<') {
      continue;
    }
    const std::size_t close = raw.find('>', i + 1);
    // A '<' that is never closed ends the search; the rest is appended as plain text after the
    // loop.
    if (close == std::string_view::npos) {
      break;
    }
    const std::string_view tag = raw.substr(i, close - i + 1);
    if (!Text::StripRichText(tag).empty()) {
      continue;  // not markup: shown as written
    }
    AppendGlyphs(raw.substr(start, i - start), stack.back(), out);
    const std::string_view name = tag.substr(1, tag.size() - 2);
    if (name.starts_with("color=")) {
      const auto parsed = ParseTagColor(name.substr(6));
      // A colour that is not understood pushes the current one again, so its closing tag still has
      // an entry to pop.
      Color c = parsed.value_or(stack.back());
      // The text's own alpha fades tagged parts as well: red in a text with alpha 0.5 is drawn at
      // 0.5.
      c.a *= base.a;
      stack.push_back(c);
    } else if (name == "/color" && stack.size() > 1) {
      stack.pop_back();
    }
    start = close + 1;
    i = close;
  }
  AppendGlyphs(raw.substr(start), stack.back(), out);
  return out;
}

}  // namespace engine
