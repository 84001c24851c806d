// HostContext: the host's state for one run, beside the engine's engine::Context (the engine
// never sees it). Making one makes it current: the CAppConst settings start from their
// compiled-in defaults and the host's state slots (the framework manager list, ...) are fresh.
// Destroying it tears its slots down and puts back the settings of the context around it.
//   engine::Context engineContext;  host::HostContext hostContext;   // in this order
// The CAppConst settings stay static members, because the host reads and writes them as
// variables and scripts bind them by address; the context keeps the outer values meanwhile.
#pragma once

#include <optional>
#include <string>

#include "engine/context/context.h"

namespace host {

struct HostContextTag;
using HostStateSlots = engine::ContextOf<HostContextTag>;

// The state of type T in the current host context.
template <class T>
T& CurrentHostState() {
  return HostStateSlots::current().Get<T>();
}

class HostContext {
 public:
  HostContext();
  ~HostContext();
  HostContext(const HostContext&) = delete;
  HostContext& operator=(const HostContext&) = delete;

 private:
  // Every CAppConst setting, as the context around this one had them.
  struct Settings {
    std::string dynamicParamUrl;
    bool reviewState = false;
    std::string updateUrl;
    std::string gameServerUrl;
    bool hotUpdateVerifyMd5 = false;
    std::string encodeKey;
    std::string adLinkCode;
    std::string adLinkService;
  };

  Settings m_Outer;
  std::optional<HostStateSlots> m_Slots;  // made after the settings, gone before them
};

}  // namespace host
