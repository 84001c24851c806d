// Text layout: the lines a text is drawn in at a font size (its own line breaks and, with
// wrapping, breaks where a line would grow past the rectangle's width) and the best-fit size
// (the largest size in a range whose lines fit the rectangle). Widths come from the run's
// TextMetrics, or half the font size per character without a font.
#pragma once

#include <string>
#include <vector>

#include "engine/math/rect.h"

namespace engine {

class TextMetrics;

float CharAdvance(const TextMetrics* metrics, char32_t c, int fontSize);
float LineWidth(const TextMetrics* metrics, const std::u32string& line, int fontSize);

// `paragraphs` are the text's lines as written. With `wrap`, a line breaks at spaces (which
// are dropped at the break) or between CJK characters, and a word wider than `width` breaks
// between its characters.
std::vector<std::u32string> LayoutLines(const std::vector<std::u32string>& paragraphs, int fontSize,
                                        float width, bool wrap, const TextMetrics* metrics);

// The largest size from minSize to maxSize at which the laid-out lines fit `box` (their
// height, and their width too when not wrapping); minSize when none does.
int BestFitSize(const std::vector<std::u32string>& paragraphs, const Rect& box, bool wrap,
                float lineSpacing, int minSize, int maxSize, const TextMetrics* metrics);

}  // namespace engine
