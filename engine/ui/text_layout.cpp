/*
 * Breaks paragraphs into drawn lines and searches for a font size that fits a box. Widths are sums
 * of CharAdvance, the same measure the text mesh uses, so breaks and drawn positions agree.
 * BestFitSize runs LayoutLines anew for each size it tries, since the breaks move with the size.
 */
#include "engine/ui/text_layout.h"

#include <algorithm>

#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"

namespace engine {
namespace {

bool IsSpace(char32_t c) {
  return c == U' ' || c == U'\t';
}

// CJK scripts have no spaces: a line may break before and after each of their characters.
bool BreaksAround(char32_t c) {
  // The single cutoff also takes in what lies above the CJK blocks, such as emoji from 0x1F600.
  return c >= 0x2E80;
}

// Fills each line with as many words as fit: with an advance of 5 and a width of 30, "abc defgh
// ij" gives "abc", "defgh" and "ij", since "abc defgh" needs 45.
void WrapParagraph(const std::u32string& text, int fontSize, float width,
                   const TextMetrics* metrics, std::vector<std::u32string>& out) {
  std::u32string line;
  float lineWidth = 0.0f;
  const auto push = [&] {
    out.push_back(line);
    line.clear();
    lineWidth = 0.0f;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    // The spaces before the next word, then the word (one CJK character is a word).
    std::size_t wordStart = i;
    while (wordStart < text.size() && IsSpace(text[wordStart])) {
      ++wordStart;
    }
    std::size_t wordEnd = wordStart;
    if (wordEnd < text.size() && BreaksAround(text[wordEnd])) {
      ++wordEnd;
    } else {
      while (wordEnd < text.size() && !IsSpace(text[wordEnd]) && !BreaksAround(text[wordEnd])) {
        ++wordEnd;
      }
    }
    const std::u32string spaces = text.substr(i, wordStart - i);
    const std::u32string word = text.substr(wordStart, wordEnd - wordStart);
    i = wordEnd;
    const float spacesWidth = LineWidth(metrics, spaces, fontSize);
    const float wordWidth = LineWidth(metrics, word, fontSize);
    if (line.empty() || lineWidth + spacesWidth + wordWidth <= width) {
      if (!line.empty()) {
        line += spaces;
        lineWidth += spacesWidth;
      }
      if (lineWidth + wordWidth <= width || word.empty()) {
        line += word;
        lineWidth += wordWidth;
        continue;
      }
    } else {
      push();
    }
    // A word wider than the line: broken between its characters.
    for (char32_t c : word) {
      const float advance = CharAdvance(metrics, c, fontSize);
      // This loop also places a word just moved to a new line. The empty check puts at least one
      // character on a line, so a width narrower than a character still makes progress.
      if (!line.empty() && lineWidth + advance > width) {
        push();
      }
      line += c;
      lineWidth += advance;
    }
  }
  // Runs even with nothing collected, so an empty paragraph keeps its blank line.
  push();
}

}  // namespace

float CharAdvance(const TextMetrics* metrics, char32_t c, int fontSize) {
  return metrics != nullptr ? metrics->Advance(c, fontSize)
                            : static_cast<float>(fontSize) * Text::kAdvance;
}

float LineWidth(const TextMetrics* metrics, const std::u32string& line, int fontSize) {
  float width = 0.0f;
  for (char32_t c : line) {
    width += CharAdvance(metrics, c, fontSize);
  }
  return width;
}

std::vector<std::u32string> LayoutLines(const std::vector<std::u32string>& paragraphs, int fontSize,
                                        float width, bool wrap, const TextMetrics* metrics) {
  // Without a positive width, lines stay as written instead of being cut into single characters.
  if (!wrap || width <= 0.0f) {
    return paragraphs;
  }
  std::vector<std::u32string> out;
  for (const auto& paragraph : paragraphs) {
    WrapParagraph(paragraph, fontSize, width, metrics, out);
  }
  return out;
}

int BestFitSize(const std::vector<std::u32string>& paragraphs, const Rect& box, bool wrap,
                float lineSpacing, int minSize, int maxSize, const TextMetrics* metrics) {
  minSize = std::max(minSize, 1);
  maxSize = std::max(maxSize, minSize);
  const auto fits = [&](int size) {
    const auto lines = LayoutLines(paragraphs, size, box.width, wrap, metrics);
    if (static_cast<float>(lines.size()) * static_cast<float>(size) * lineSpacing > box.height) {
      return false;
    }
    // Wrapped lines were already broken to the width, so only unwrapped ones are measured.
    if (!wrap) {
      for (const auto& line : lines) {
        if (LineWidth(metrics, line, size) > box.width) {
          return false;
        }
      }
    }
    return true;
  };
  // Fitting only gets harder as the size grows: the largest size that fits is found by halving.
  int low = minSize, high = maxSize;
  if (!fits(low)) {
    return minSize;
  }
  while (low < high) {
    // low is known to fit. Rounding up keeps the search moving: for 10 and 11 it tries 11, where
    // rounding down would try 10 forever. In 10..40 with 22 the largest fit, the tries are 25, 17,
    // 21, 23 and 22.
    const int mid = low + (high - low + 1) / 2;
    if (fits(mid)) {
      low = mid;
    } else {
      high = mid - 1;
    }
  }
  return low;
}

}  // namespace engine
