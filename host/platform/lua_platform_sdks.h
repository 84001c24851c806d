// Exposes the native bridge's wrapper classes to scripts, each as a global class under its
// own name: CAppsFlyerSDK, CFeedbackSDK, CFirebaseSDK, CMaxAdSDK, CNativeBridgeSDK,
// CTavoniAdSDK, CTavoniBannerSDK, CTavoniStatisticsSDK, CUMengSDK, CVeltrixAnalyticsSDK,
// CVeltrixLoginSDK.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindPlatformSdks(engine::LuaEnv& env);

}  // namespace host
