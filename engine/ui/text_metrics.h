// TextMetrics: how wide a character is at a font size, for text layout and preferred sizes.
// Without metrics installed (headless runs with no font) a character is half the font size
// wide; the drawing layer installs the loaded font's metrics for the run, so that layout,
// preferred sizes and the drawn glyphs agree.
#pragma once

#include <memory>

namespace engine {

class TextMetrics {
 public:
  virtual ~TextMetrics() = default;
  // The horizontal advance of `c` at `fontSize` pixels, in the text's local units.
  virtual float Advance(char32_t c, int fontSize) const = 0;
};

// Installs the metrics for the current run (nullptr goes back to the fixed advance) and marks
// every enabled text for a new layout.
void SetTextMetrics(std::shared_ptr<const TextMetrics> metrics);
// The installed metrics, or nullptr.
const TextMetrics* CurrentTextMetrics();

}  // namespace engine
