// The two ways the host's asynchronous services hand a string message back to scripts:
//   ScriptCallbackPair - a stored Lua table and Lua function; delivering calls
//                        function(table, message) and ignores its results;
//   ScriptListener     - a Lua object (the field "this" of the table given to InitSDK) whose
//                        listenCallBack is called in method form: this:listenCallBack(message).
// Both keep the delivery behind a std::function, so the C++ side is testable without Lua;
// lua_script_callback.h builds them from Lua values. A script error raised by the delivery
// propagates to the caller (for a receiver component: the engine's message delivery, which
// logs it).
#pragma once

#include <functional>
#include <string>
#include <utility>

namespace host {

class ScriptMessageTarget {
 public:
  using Deliver = std::function<void(const std::string& message)>;

  ScriptMessageTarget() = default;
  explicit ScriptMessageTarget(Deliver deliver) : m_Deliver(std::move(deliver)) {}

  bool empty() const { return !m_Deliver; }
  // Hands `message` to the script. Throws std::logic_error when there is no target.
  void Send(const std::string& message) const;

 private:
  Deliver m_Deliver;
};

// A table + function pair (login, game server).
class ScriptCallbackPair : public ScriptMessageTarget {
 public:
  using ScriptMessageTarget::ScriptMessageTarget;
};

// An object with listenCallBack (adverts, banners).
class ScriptListener : public ScriptMessageTarget {
 public:
  using ScriptMessageTarget::ScriptMessageTarget;
};

}  // namespace host
