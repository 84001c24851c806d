/*
 * Registers the components and the server-time forwarding in one call, and clears the stored state
 * of the login, advert and banner wrappers in another.
 */
#include "host/platform/platform_sdks.h"

#include "engine/base/component_registry.h"

namespace host {

void RegisterPlatformComponents() {
  MORNA_REGISTER_COMPONENT(CVeltrixLoginSDK);
  MORNA_REGISTER_COMPONENT(CMaxAdSDK);
  MORNA_REGISTER_COMPONENT(CTavoniAdSDK);
  MORNA_REGISTER_COMPONENT(CTavoniBannerSDK);
  MORNA_REGISTER_COMPONENT(CNativeBridgeSDK);
  MORNA_REGISTER_COMPONENT(CVeltrixServerSDK);
  MORNA_REGISTER_COMPONENT(CLocalNotificationSDK);
  InstallServerTimeForwarding();
}

void ResetPlatformSdks() {
  CVeltrixLoginSDK::ResetState();
  CMaxAdSDK::ResetState();
  CTavoniAdSDK::ResetState();
  CTavoniBannerSDK::ResetState();
  // An empty handler takes the place of the current one.
  SetBackButtonHandler({});
}

}  // namespace host
