// gui: the immediate-mode GUI calls that components make in OnGui. Rectangles are in screen
// pixels from the top-left corner (the GUI's own convention, unlike the UI's bottom-left).
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

#include "engine/math/color.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

struct ImDrawData;

namespace engine::gui {

// ---- the pass ----
// Turns the pass on for this run; the font (with its CJK glyphs) is loaded from `fontFile`
// when it can be, else the GUI's built-in font is used.
void Enable(std::filesystem::path fontFile);
bool enabled();
// What the last pass drew (nullptr before the first one, or while off).
ImDrawData* DrawData();
// The font atlas as RGBA8 pixels (built when the pass is enabled).
struct FontAtlas {
  const unsigned char* pixels = nullptr;
  int width = 0;
  int height = 0;
};
FontAtlas Atlas();

// ---- calls ----
// A button sized w × h that takes its place in the current layout; true when it was clicked.
bool LayoutButton(std::string_view label, float width, float height);
// Layout items between these sit side by side.
void BeginHorizontal();
void EndHorizontal();
// A window with an id, a title (empty: no title bar) and a rectangle; `content` draws inside.
// Returns the rectangle after the pass (moved when draggable and dragged).
Rect Window(int id, Rect rect, std::string_view title, const std::function<void()>& content,
            bool draggable);
// A scroll view filling the rest of the current window; returns the scroll position after the
// pass. Items between Begin and End scroll.
Vector2 BeginScrollView(Vector2 position);
void EndScrollView();
// A multi-line, wrapped, read-only text area.
void TextArea(std::string_view text);
// A label at `rect` (inside the current window), centred when `centered`.
void Label(Rect rect, std::string_view text, bool centered, Color textColor);
// A one-line text field at `rect` on the screen with a font of `fontSize` pixels.
void TextField(Rect rect, std::string_view text, float fontSize);

// The colour of text drawn by the next calls.
Color contentColor();
void setContentColor(Color color);
// The tint of windows and everything in them.
Color tint();
void setTint(Color color);
// The shared skin's vertical scrollbar: its fixed width and its thumb's.
void setVerticalScrollbarWidth(float width);
void setVerticalScrollbarThumbWidth(float width);
float verticalScrollbarWidth();
float verticalScrollbarThumbWidth();

}  // namespace engine::gui
