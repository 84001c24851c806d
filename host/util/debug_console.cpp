/*
 * Feeds log entries into a bounded list and draws that list through the GUI calls. Start
 * subscribes Collect to the log; from then on accepted entries go into m_Logs, which DrawContent
 * shows and CopyText joins. OnGui chooses between the opening button and the window by
 * m_IsOpenConsole, and OnDestroy ends the subscription.
 */
#include "host/util/debug_console.h"

#include "engine/app/application.h"
#include "engine/base/reflector.h"
#include "engine/gui/gui.h"
#include "engine/log/log.h"

namespace host {

void CVeltrixDebugConsole::OnCreate() {
  m_WindowRect = {0.0f, 0.0f, static_cast<float>(engine::Application::screenWidth()),
                  static_cast<float>(engine::Application::screenHeight() / 2)};
}

void CVeltrixDebugConsole::Start() {
  // The GUI pass is on or off for a whole run: without it the console cannot be shown or
  // clicked, and it leaves the GUI call (it still collects the log).
  SetFrameCallWanted(engine::FrameCall::OnGui, engine::gui::enabled());
  // Zero stands for "not subscribed", so a repeated Start adds no second listener, which would
  // store each message twice.
  if (m_Subscription != 0) {
    return;
  }
  // Set before subscribing, because Collect compares against it from the first entry on. Start
  // must therefore run on the main thread.
  m_MainThread = std::this_thread::get_id();
  // Unsubscribed when the component goes, so the listener never outlives it.
  m_Subscription =
      engine::log::Subscribe([this](const engine::LogEntry& entry) { Collect(entry); });
}

void CVeltrixDebugConsole::Collect(const engine::LogEntry& entry) {
  // m_Logs has no lock, so this test keeps an entry logged on another thread from changing the
  // list while the GUI walks it.
  if (std::this_thread::get_id() != m_MainThread) {
    return;  // only the main thread's messages
  }
  using engine::LogLevel;
  const bool wanted =
      (collectError && (entry.level == LogLevel::Error || entry.level == LogLevel::Exception)) ||
      (collectWarning && entry.level == LogLevel::Warning) ||
      (collectLog && entry.level == LogLevel::Info);
  if (!wanted) {
    return;
  }
  // With 1000 entries stored, the front one goes first and the new one makes 1000 again.
  if (m_Logs.size() >= kMaxEntries) {
    m_Logs.pop_front();
  }
  m_Logs.push_back(entry.message + "\n" + entry.stackTrace);
}

std::string CVeltrixDebugConsole::CopyText() const {
  std::string text;
  for (const std::string& entry : m_Logs) {
    text += entry;
    text += '\n';
  }
  return text;
}

void CVeltrixDebugConsole::OnGui() {
  namespace gui = engine::gui;
  if (!m_IsOpenConsole) {
    gui::BeginHorizontal();
    if (gui::LayoutButton("打开控制台", 200, 200)) {
      m_IsOpenConsole = true;
    }
    gui::EndHorizontal();
    return;
  }
  m_WindowRect = gui::Window(
      0, m_WindowRect, "Console", [this] { DrawContent(); }, false);
}

void CVeltrixDebugConsole::DrawContent() {
  namespace gui = engine::gui;
  gui::BeginHorizontal();
  if (gui::LayoutButton("清除", 200, 200)) {
    // Runs before the list is drawn further down, so the same pass already shows it empty.
    m_Logs.clear();
  }
  if (gui::LayoutButton("关闭", 200, 200)) {
    m_IsOpenConsole = false;
  }
  if (gui::LayoutButton("复制", 200, 200)) {
    engine::Application::setClipboard(CopyText());
  }
  gui::EndHorizontal();
  gui::setVerticalScrollbarWidth(40);
  gui::setVerticalScrollbarThumbWidth(35);
  m_ScrollPositionText = gui::BeginScrollView(m_ScrollPositionText);
  for (const std::string& entry : m_Logs) {
    // The content colour outlasts the call that sets it, so it is put back after each entry.
    const engine::Color previous = gui::contentColor();
    gui::setContentColor(engine::Color::Red());
    gui::TextArea(entry);
    gui::setContentColor(previous);
  }
  gui::EndScrollView();
}

void CVeltrixDebugConsole::OnDestroy() {
  // Resetting the id lets the destructor call this again without unsubscribing twice.
  if (m_Subscription != 0) {
    engine::log::Unsubscribe(m_Subscription);
    m_Subscription = 0;
  }
}

CVeltrixDebugConsole::~CVeltrixDebugConsole() {
  OnDestroy();
}

void CVeltrixDebugConsole::Reflect(engine::Reflector& r) {
  r.Field("collectError", collectError);
  r.Field("collectWarning", collectWarning);
  r.Field("collectLog", collectLog);
}

}  // namespace host
