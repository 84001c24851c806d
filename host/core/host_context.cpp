/*
 * Saves CAppConst settings on construction and puts them back on destruction, so nested contexts
 * must end in reverse order of creation; otherwise an older snapshot would overwrite the settings
 * of a live context.
 */
#include "host/core/host_context.h"

#include <utility>

#include "host/core/app_const.h"

namespace host {

HostContext::HostContext()
    : m_Outer{CAppConst::DYNAMIC_PARAM_URL, CAppConst::REVIEW_STATE,         CAppConst::UPDATE_URL,
              CAppConst::GAME_SERVER_URL,   CAppConst::HOTUPDATE_VERIFY_MD5, CAppConst::s_EncodeKey,
              CAppConst::s_AdLinkCode,      CAppConst::s_AdLinkService} {
  // m_Outer already holds its copies here, since member initialisers run before this body.
  CAppConst::ResetSettings();
  m_Slots.emplace();
}

HostContext::~HostContext() {
  m_Slots.reset();  // its teardown still sees this context's settings
  CAppConst::DYNAMIC_PARAM_URL = std::move(m_Outer.dynamicParamUrl);
  CAppConst::REVIEW_STATE = m_Outer.reviewState;
  CAppConst::UPDATE_URL = std::move(m_Outer.updateUrl);
  CAppConst::GAME_SERVER_URL = std::move(m_Outer.gameServerUrl);
  CAppConst::HOTUPDATE_VERIFY_MD5 = m_Outer.hotUpdateVerifyMd5;
  CAppConst::s_EncodeKey = std::move(m_Outer.encodeKey);
  CAppConst::s_AdLinkCode = std::move(m_Outer.adLinkCode);
  CAppConst::s_AdLinkService = std::move(m_Outer.adLinkService);
}

}  // namespace host
