/*
 * Hands event texts unchanged to CUtility, addressed to the Java class in each wrapper's
 * NativeActivity. Only GetAppsflyerId returns an answer; the event calls give their caller no
 * result.
 */
#include "host/platform/analytics_sdks.h"

#include "host/util/utility.h"

namespace host {

void CVeltrixAnalyticsSDK::CustomEvent(const OptionalText& str) {
  CUtility::CallNativeFunc(NativeActivity, "VeltrixCustomEvent", str);
}

void CAppsFlyerSDK::CustomEvent(const OptionalText& str) {
  CUtility::CallNativeFunc(NativeActivity, "CustomEvent", str);
}

void CAppsFlyerSDK::Purchase(const OptionalText& str) {
  CUtility::CallNativeFunc(NativeActivity, "Purchase", str);
}

OptionalText CAppsFlyerSDK::GetAppsflyerId() {
  return CUtility::CallNativeFuncReturnValue(NativeActivity, "GetAppsflyerId", std::nullopt);
}

void CFirebaseSDK::CustomEvent(const OptionalText& str) {
  CUtility::CallNativeFunc(NativeActivity, "CustomEvent", str);
}

// The Java method is FirebaseLtvEvent, so renaming the C++ method must leave this string alone.
void CFirebaseSDK::LtvEvent(const OptionalText& param) {
  CUtility::CallNativeFunc(NativeActivity, "FirebaseLtvEvent", param);
}

void CUMengSDK::CustomEvent(const OptionalText& str) {
  CUtility::CallNativeFunc(NativeActivity, "UmCustomEvent", str);
}

// The caller joins the id and its pairs; nothing here splits or escapes them.
void CUMengSDK::CustomEventParams(const OptionalText& str) {
  CUtility::CallNativeFunc(NativeActivity, "UmCustomEventParams", str);
}

}  // namespace host
