/*
 * Forwards advert and banner calls to Java by class and method name, passed as text that the C++
 * compiler cannot check against the Java side.
 */
#include "host/platform/ad_sdks.h"

#include "host/util/utility.h"

namespace host {

void CMaxAdSDK::ShowAd(const std::optional<std::string>& param) {
  CUtility::CallNativeFunc(NativeActivity, "showAd", param);
}

void CMaxAdSDK::SetCreateRoleTimeStamp(const std::optional<std::string>& param) {
  CUtility::CallNativeFunc(NativeActivity, "setCreateRoleTimeStamp", param);
}

// The method name equals CMaxAdSDK's; NativeActivity alone directs the call to a different Java
// class.
void CTavoniAdSDK::ShowAd(const std::optional<std::string>& param) {
  CUtility::CallNativeFunc(NativeActivity, "showAd", param);
}

void CTavoniAdSDK::OpenPersonalPrivacySettingWindow() {
  CUtility::CallNativeFunc(NativeActivity, "openPersonalPrivacySettingWindow", std::nullopt);
}

// Java names are case-sensitive: the banner methods start with a capital, unlike showAd.
void CTavoniBannerSDK::Show(const std::optional<std::string>& param) {
  CUtility::CallNativeFunc(NativeActivity, "ShowBanner", param);
}

void CTavoniBannerSDK::Hide() {
  CUtility::CallNativeFunc(NativeActivity, "HideBanner", std::nullopt);
}

std::optional<std::string> CTavoniBannerSDK::GetBannerOpenParam() {
  return CUtility::CallNativeFuncReturnValue(NativeActivity, "GetBannerOpenParam", std::nullopt);
}

}  // namespace host
