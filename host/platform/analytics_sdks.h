// The analytics wrappers: thin static forwarders to their Java bridges, one class per SDK.
// InitSDK does nothing for any of them; CTavoniStatisticsSDK.CustomEvent makes no call at all.
// Event texts are opaque to the host (see each caller for its form).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

using OptionalText = std::optional<std::string>;

class CVeltrixAnalyticsSDK {
 public:
  static void InitSDK() {}
  // "name;{json}", as in "init;{\"init_id\":1}".
  static void CustomEvent(const OptionalText& str);

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.analytics.VeltrixAnalyticsBridge";
};

class CAppsFlyerSDK {
 public:
  static void InitSDK() {}
  static void CustomEvent(const OptionalText& str);
  static void Purchase(const OptionalText& str);
  static OptionalText GetAppsflyerId();

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.analytics.AppsflyerAnalytics";
};

class CFirebaseSDK {
 public:
  static void InitSDK() {}
  static void CustomEvent(const OptionalText& str);
  static void LtvEvent(const OptionalText& param);

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.analytics.FirebaseAnalytics";
};

class CUMengSDK {
 public:
  static void InitSDK() {}
  // The bare event id, as in "dot_2".
  static void CustomEvent(const OptionalText& str);
  // "id|key,value|key,value", as in "dot_init|initname,启动游戏|initid,1".
  static void CustomEventParams(const OptionalText& str);

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.analytics.UmengAnalytics";
};

class CTavoniStatisticsSDK {
 public:
  static void InitSDK() {}
  // Makes no Java call: this SDK's events are not sent from the host.
  static void CustomEvent(const OptionalText& str) { (void)str; }

 private:
  [[maybe_unused]] static constexpr std::string_view NativeActivity =
      "com.sdk.analytics.CTavoniEventSDK";
};

}  // namespace host
