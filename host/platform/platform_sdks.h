// Everything of the native bridge's wrappers at once: the component registration for scene
// files and scripts, and the reset of their static state.
#pragma once

#include "host/platform/ad_sdks.h"
#include "host/platform/analytics_sdks.h"
#include "host/platform/device_sdks.h"
#include "host/platform/local_notification_sdk.h"
#include "host/platform/login_sdk.h"
#include "host/platform/server_sdk.h"

namespace host {

// Registers the receiver components (CVeltrixLoginSDK, CMaxAdSDK, CTavoniAdSDK,
// CTavoniBannerSDK, CNativeBridgeSDK, CVeltrixServerSDK, CLocalNotificationSDK) by name, and
// installs CUtility.GetServerTime's forwarding in the current host context.
void RegisterPlatformComponents();

// Forgets every wrapper's stored callback, listener and receiver reference, and the back-button
// handler (tests and shutdown). Receiver objects themselves belong to their scenes.
void ResetPlatformSdks();

}  // namespace host
