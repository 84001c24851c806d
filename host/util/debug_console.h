// CVeltrixDebugConsole: an on-screen log console. From its first frame it collects the main
// thread's log messages (errors and exceptions by default; warnings and plain lines when
// asked; assertions never) as "message\nstack trace" entries, and shows them in a console
// window with buttons to clear, close and copy them; while closed it shows one button that
// opens it. The list keeps the newest kMaxEntries entries (the oldest go first), so a log
// that never stops cannot exhaust memory.
#pragma once

#include <deque>
#include <string>
#include <thread>

#include "engine/base/component.h"
#include "engine/log/log_entry.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"

namespace host {

class CVeltrixDebugConsole : public engine::Component {
 public:
  static constexpr std::size_t kMaxEntries = 1000;

  bool collectError = true;
  bool collectWarning = false;
  bool collectLog = false;

  const std::deque<std::string>& logs() const { return m_Logs; }
  engine::Rect windowRect() const { return m_WindowRect; }
  engine::Vector2 scrollPosition() const { return m_ScrollPositionText; }
  bool isOpen() const { return m_IsOpenConsole; }
  // Every entry followed by a line feed, oldest first (what "复制" puts on the clipboard).
  std::string CopyText() const;

  void OnCreate() override;
  void Start() override;
  void OnGui() override;
  void OnDestroy() override;
  void Reflect(engine::Reflector& r) override;
  ~CVeltrixDebugConsole() override;

 private:
  void Collect(const engine::LogEntry& entry);
  void DrawContent();

  std::deque<std::string> m_Logs;
  engine::Rect m_WindowRect;
  engine::Vector2 m_ScrollPositionText;
  bool m_IsOpenConsole = false;
  int m_Subscription = 0;
  std::thread::id m_MainThread;
};

}  // namespace host
