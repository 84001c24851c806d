/*
 * Checks that a delivery function is set before calling it with the message.
 */
#include "host/platform/script_callback.h"

#include <stdexcept>

namespace host {

void ScriptMessageTarget::Send(const std::string& message) const {
  if (!m_Deliver) {
    throw std::logic_error("no script callback to deliver the message to");
  }
  m_Deliver(message);
}

}  // namespace host
