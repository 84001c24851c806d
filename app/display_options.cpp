/*
 * Declares the drawing options on the command line and converts the parsed values into the
 * engine's display settings. AddDisplayOptions must come first, followed by the parse that fills
 * the struct, then ToDisplayOptions.
 */
#include "app/display_options.h"

#include <charconv>

namespace app {
namespace {

// --screenshot-every: a whole number of frames from 1 up, then a folder.
std::string CheckEvery(const std::string& text) {
  int value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "30" passes; "0", "-5" and "30x" are refused.
  if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < 1) {
    return "takes a number of frames (1 or more), then a folder: " + text;
  }
  return {};
}

}  // namespace

// The options are bound by reference, so the struct must outlive the parse.
void AddDisplayOptions(CLI::App& run, DisplayRunOptions& options) {
  run.add_flag("--window", options.window, "Show the game in a window");
  run.add_option("--screenshot", options.screenshot,
                 "Write a PNG of the last frame to FILE (no display needed)");
  auto* every = run.add_option("--screenshot-every", options.screenshotEvery,
                               "Write a PNG every N frames into DIR")
                    ->expected(2)
                    ->type_name("N DIR");
  // Index 0 limits the check to N; otherwise the folder would have to be a number too.
  every->check(CLI::Validator(CheckEvery, "N").application_index(0));
  run.add_option("--font", options.font, "The font file texts are drawn with")
      ->capture_default_str();
}

engine::DisplayOptions ToDisplayOptions(const DisplayRunOptions& options) {
  engine::DisplayOptions out;
  out.window = options.window;
  out.screenshot = options.screenshot;
  if (options.screenshotEvery.size() == 2) {
    // CheckEvery has already accepted this text during parsing, so stoi does not throw.
    out.screenshotEvery = std::stoi(options.screenshotEvery[0]);
    out.screenshotFolder = options.screenshotEvery[1];
  }
  out.fontFile = options.font;
  return out;
}

}  // namespace app
