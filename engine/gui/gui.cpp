/*
 * Wraps Dear ImGui so that components can draw between two frame hooks: BeginPass feeds in screen
 * size, time and mouse and opens a full-screen window, and EndPass closes whatever is still open
 * and renders. The drawing calls check Active first and do nothing outside that span. They share
 * one GuiState with the ImGui context, the current colours and the open horizontal rows. Enable
 * has to create the context before anything can draw.
 */
#include "engine/gui/gui.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "engine/app/application.h"
#include "engine/context/context.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"

namespace engine::gui {
namespace {

constexpr float kFontSize = 24.0f;

struct GuiState {
  ImGuiContext* context = nullptr;
  bool inPass = false;
  bool releasePending = false;  // a press and release in one frame: the release goes next frame
  Color content = Color::White();
  Color tint = Color::White();
  float scrollbarWidth = 16.0f;
  float scrollbarThumbWidth = 16.0f;
  struct Row {
    bool first = true;
  };
  // One entry for each open horizontal group, innermost last; `first` stays true until the group
  // gets an item.
  std::vector<Row> rows;
  unsigned char* atlasPixels = nullptr;
  int atlasWidth = 0;
  int atlasHeight = 0;

  void Shutdown() {
    if (context != nullptr) {
      ImGui::DestroyContext(context);
      context = nullptr;
    }
  }
  ~GuiState() { Shutdown(); }
};

GuiState& State() {
  return HotState<GuiState>::Get();
}

ImVec4 ToImGui(Color c) {
  return {c.r, c.g, c.b, c.a};
}

// The pass is running and its context is current.
bool Active() {
  GuiState& s = State();
  if (!s.inPass || s.context == nullptr) {
    return false;
  }
  ImGui::SetCurrentContext(s.context);
  return true;
}

// Items in a horizontal group follow each other on one line.
void BeforeItem() {
  GuiState& s = State();
  if (!s.rows.empty()) {
    if (!s.rows.back().first) {
      ImGui::SameLine();
    }
    s.rows.back().first = false;
  }
}

void BeginPass() {
  GuiState& s = State();
  if (s.context == nullptr) {
    return;
  }
  ImGui::SetCurrentContext(s.context);
  ImGuiIO& io = ImGui::GetIO();
  const int height = Application::screenHeight();
  io.DisplaySize =
      ImVec2(static_cast<float>(Application::screenWidth()), static_cast<float>(height));
  // ImGui requires a positive time step, so a frame with no elapsed time counts as 0.0001 seconds.
  io.DeltaTime = std::max(static_cast<float>(Time::unscaledDeltaTime()), 1e-4f);
  const Vector3 mouse = Input::mousePosition();
  // Input measures y from the bottom and ImGui from the top: on a screen 1080 pixels high, 1000
  // becomes 80.
  io.MousePos = ImVec2(mouse.x, static_cast<float>(height) - mouse.y);
  bool down = Input::GetMouseButton(0);
  // ImGui is told the button's state once per pass, so a quick click is spread over two: the first
  // reports it down and sets releasePending, the next reports it up, and a button fires on that
  // release.
  if (s.releasePending) {
    down = false;
    s.releasePending = false;
  } else if (!down && Input::GetMouseButtonDown(0)) {
    down = true;  // pressed and released within this frame: hold it for one pass
    s.releasePending = true;
  }
  io.MouseDown[0] = down;
  ImGui::GetStyle().ScrollbarSize = s.scrollbarWidth;
  ImGui::NewFrame();
  // Layout calls made outside any window go into a see-through window over the whole screen,
  // laid out from its top-left corner, below every other window.
  ImGui::SetNextWindowPos(ImVec2(0, 0));
  ImGui::SetNextWindowSize(io.DisplaySize);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::Begin("##screen", nullptr,
               ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoBackground |
                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoSavedSettings |
                   ImGuiWindowFlags_NoBringToFrontOnFocus | ImGuiWindowFlags_NoFocusOnAppearing);
  ImGui::PopStyleVar();
  s.inPass = true;
  s.rows.clear();
}

void ReportUnbalanced(void*, const char* fmt, ...) {
  log::Warning(std::string("GUI pass: ") + fmt);
}

// Ends what is open above `depth` windows (scroll views, groups, windows), then the current
// window's open groups and pushed colours, so that the caller's End matches its Begin.
void CloseDownTo(int depth) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  while (g.CurrentWindowStack.Size > depth) {
    // Open groups and style pushes are unwound first, because End and EndChild expect them to be
    // balanced.
    ImGui::ErrorCheckEndWindowRecover(&ReportUnbalanced);
    if ((g.CurrentWindow->Flags & ImGuiWindowFlags_ChildWindow) != 0) {
      ImGui::EndChild();
    } else {
      ImGui::End();
    }
  }
  ImGui::ErrorCheckEndWindowRecover(&ReportUnbalanced);
}

void EndPass() {
  GuiState& s = State();
  if (!s.inPass) {
    return;
  }
  ImGui::SetCurrentContext(s.context);
  // A component that threw between a Begin and its End (or forgot an End) leaves windows,
  // groups or scroll views open; they are closed here so the pass always ends whole. The two
  // windows that stay are the GUI's implicit one and the screen window begun above.
  CloseDownTo(2);
  ImGui::End();
  ImGui::Render();
  s.inPass = false;
}

}  // namespace

void Enable(std::filesystem::path fontFile) {
  GuiState& s = State();
  // A later call keeps the existing context and font atlas and only asks for the hooks again.
  if (s.context == nullptr) {
    s.context = ImGui::CreateContext();
    ImGui::SetCurrentContext(s.context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    ImGui::StyleColorsDark();
    std::error_code ec;
    ImFont* font = nullptr;
    // Checked first because ImGui asserts on a font file it cannot open; the error_code overload
    // reports trouble without throwing.
    if (!fontFile.empty() && std::filesystem::is_regular_file(fontFile, ec)) {
      font = io.Fonts->AddFontFromFileTTF(fontFile.string().c_str(), kFontSize, nullptr,
                                          io.Fonts->GetGlyphRangesChineseSimplifiedCommon());
    }
    if (font == nullptr) {
      ImFontConfig config;
      config.SizePixels = kFontSize;
      io.Fonts->AddFontDefault(&config);
    }
    io.Fonts->GetTexDataAsRGBA32(&s.atlasPixels, &s.atlasWidth, &s.atlasHeight);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::intptr_t>(1)));
  }
  Runtime::EnsureHook(FramePhase::BeforeGui, &BeginPass);
  Runtime::EnsureHook(FramePhase::Gui, &EndPass);
}

bool enabled() {
  return State().context != nullptr;
}

ImDrawData* DrawData() {
  GuiState& s = State();
  if (s.context == nullptr) {
    return nullptr;
  }
  ImGui::SetCurrentContext(s.context);
  ImDrawData* data = ImGui::GetDrawData();
  // The data is valid from Render until the next NewFrame, so it has to be consumed before the
  // next BeginPass.
  return data != nullptr && data->Valid ? data : nullptr;
}

FontAtlas Atlas() {
  const GuiState& s = State();
  return {s.atlasPixels, s.atlasWidth, s.atlasHeight};
}

bool LayoutButton(std::string_view label, float width, float height) {
  if (!Active()) {
    return false;
  }
  BeforeItem();
  ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(State().content));
  const bool pressed = ImGui::Button(std::string(label).c_str(), ImVec2(width, height));
  ImGui::PopStyleColor();
  return pressed;
}

void BeginHorizontal() {
  if (!Active()) {
    return;
  }
  // The group itself is an item of the enclosing row, so this must run before the new row is
  // pushed.
  BeforeItem();
  State().rows.push_back({});
  ImGui::BeginGroup();
}

void EndHorizontal() {
  if (!Active() || State().rows.empty()) {
    return;
  }
  State().rows.pop_back();
  ImGui::EndGroup();
}

Rect Window(int id, Rect rect, std::string_view title, const std::function<void()>& content,
            bool draggable) {
  if (!Active()) {
    return rect;
  }
  GuiState& s = State();
  // ImGui shows only the part before "##" but identifies the window by the whole name: "Shop" with
  // id 7 becomes "Shop##window7", so windows can share a title.
  const std::string name = std::string(title) + "##window" + std::to_string(id);
  // Appearing applies `rect` only when the window shows up, which lets a dragged window keep its
  // place; Always restores it on each pass.
  const ImGuiCond cond = draggable ? ImGuiCond_Appearing : ImGuiCond_Always;
  ImGui::SetNextWindowPos(ImVec2(rect.x, rect.y), cond);
  ImGui::SetNextWindowSize(ImVec2(rect.width, rect.height), cond);
  ImGuiWindowFlags flags =
      ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoSavedSettings;
  if (!draggable) {
    flags |= ImGuiWindowFlags_NoMove;
  }
  if (title.empty()) {
    flags |= ImGuiWindowFlags_NoTitleBar;
  }
  const ImVec4 base = ImGui::GetStyleColorVec4(ImGuiCol_WindowBg);
  ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(base.x * s.tint.r, base.y * s.tint.g,
                                                  base.z * s.tint.b, base.w * s.tint.a));
  ImGui::PushStyleColor(ImGuiCol_Border, ToImGui(s.tint));
  // The caller's open rows are set aside, or the first item in this window would be treated as
  // part of them.
  const auto savedRows = std::move(s.rows);
  s.rows.clear();
  ImGui::Begin(name.c_str(), nullptr, flags);
  const int depth = ImGui::GetCurrentContext()->CurrentWindowStack.Size;
  // Shared by the normal and the throwing exit. The two colours were pushed before Begin, so they
  // are popped only after the window's own leftovers are unwound and End has run.
  const auto close = [&] {
    CloseDownTo(depth);
    ImGui::End();
    s.rows = savedRows;
    ImGui::PopStyleColor(2);
  };
  try {
    content();
  } catch (...) {
    close();
    throw;
  }
  // Read before close, after which the outer window is the current one.
  const ImVec2 pos = ImGui::GetWindowPos();
  const ImVec2 size = ImGui::GetWindowSize();
  close();
  return {pos.x, pos.y, size.x, size.y};
}

Vector2 BeginScrollView(Vector2 position) {
  if (!Active()) {
    return position;
  }
  BeforeItem();
  ImGui::BeginChild("##scroll", ImVec2(0, 0), false, ImGuiWindowFlags_HorizontalScrollbar);
  if (std::abs(ImGui::GetScrollX() - position.x) > 0.5f) {
    ImGui::SetScrollX(position.x);
  }
  if (std::abs(ImGui::GetScrollY() - position.y) > 0.5f) {
    ImGui::SetScrollY(position.y);
  }
  return {ImGui::GetScrollX(), ImGui::GetScrollY()};
}

void EndScrollView() {
  if (!Active()) {
    return;
  }
  ImGui::EndChild();
}

void TextArea(std::string_view text) {
  if (!Active()) {
    return;
  }
  BeforeItem();
  ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(State().content));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopTextWrapPos();
  ImGui::PopStyleColor();
  ImGui::Separator();
}

void Label(Rect rect, std::string_view text, bool centered, Color textColor) {
  if (!Active()) {
    return;
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  ImVec2 at(rect.x, rect.y);
  if (centered) {
    const ImVec2 size = ImGui::CalcTextSize(begin, end);
    // A text 80 pixels wide in a 200-pixel rectangle moves right by 60; a wider text gets a
    // negative offset and sticks out equally on both sides.
    at.x += (rect.width - size.x) * 0.5f;
    at.y += (rect.height - size.y) * 0.5f;
  }
  ImGui::SetCursorPos(at);
  ImGui::PushStyleColor(ImGuiCol_Text, ToImGui(textColor));
  ImGui::TextUnformatted(begin, end);
  ImGui::PopStyleColor();
}

void TextField(Rect rect, std::string_view text, float fontSize) {
  if (!Active()) {
    return;
  }
  // The foreground list is drawn over the windows, and what goes into it takes no layout space and
  // no input.
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImVec2 min(rect.x, rect.y);
  const ImVec2 max(rect.x + rect.width, rect.y + rect.height);
  list->AddRectFilled(min, max, IM_COL32(0, 0, 0, 160), 3.0f);
  list->AddRect(min, max, IM_COL32(140, 140, 140, 255), 3.0f);
  const ImVec4 clip(min.x, min.y, max.x, max.y);
  // The text starts 4 pixels in and is centred vertically: height 40 with font size 24 leaves 8
  // pixels above. Overlong text is clipped, not wrapped.
  list->AddText(ImGui::GetFont(), fontSize,
                ImVec2(min.x + 4, min.y + (rect.height - fontSize) * 0.5f),
                ImGui::ColorConvertFloat4ToU32(ToImGui(State().content)), text.data(),
                text.data() + text.size(), 0.0f, &clip);
}

Color contentColor() {
  return State().content;
}
void setContentColor(Color color) {
  State().content = color;
}
Color tint() {
  return State().tint;
}
void setTint(Color color) {
  State().tint = color;
}
void setVerticalScrollbarWidth(float width) {
  State().scrollbarWidth = std::max(width, 1.0f);
  // During a pass the style changes at once; otherwise the next BeginPass picks up the stored
  // width.
  if (Active()) {
    ImGui::GetStyle().ScrollbarSize = State().scrollbarWidth;
  }
}
void setVerticalScrollbarThumbWidth(float width) {
  State().scrollbarThumbWidth = std::max(width, 1.0f);
}
float verticalScrollbarWidth() {
  return State().scrollbarWidth;
}
float verticalScrollbarThumbWidth() {
  return State().scrollbarThumbWidth;
}

}  // namespace engine::gui
