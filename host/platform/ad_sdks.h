// The advert and banner wrappers: CMaxAdSDK, CTavoniAdSDK and CTavoniBannerSDK. Each InitSDK
// makes a new receiver object "~" + class name in the active scene (not kept across scene
// changes, no test for an existing one) and replaces the wrapper's script listener. Because the
// listener is static, a ListenCallBack message reaching any receiver of a wrapper goes to the
// listener of its latest InitSDK.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "engine/base/component.h"
#include "engine/base/scene_object.h"
#include "host/core/host_context.h"
#include "host/platform/script_callback.h"

namespace host {

// The receiver behaviour the three wrappers share; Self names the wrapper.
template <class Self>
class ListenerReceiver : public engine::Component {
 public:
  static void InitSDK(ScriptListener listener) {
    engine::SceneObject& go = engine::SceneObject::Create("~" + std::string(Self::kClassName));
    go.AddComponent<Self>();
    Listener() = std::move(listener);
  }

  // Message from the Java side: listenCallBack(param) on the latest listener.
  void ListenCallBack(const std::string& param) { Listener().Send(param); }

  void OnCreate() override {
    RegisterMessage("ListenCallBack", [this](const std::string& text) { ListenCallBack(text); });
  }

  // Forgets the listener (tests and shutdown); receiver objects belong to their scene.
  static void ResetState() { Listener() = {}; }

 private:
  // The listener lives in the host context, so it goes (with its Lua references) at its end.
  struct ListenerState {
    ScriptListener listener;
  };
  static ScriptListener& Listener() { return host::CurrentHostState<ListenerState>().listener; }
};

class CMaxAdSDK final : public ListenerReceiver<CMaxAdSDK> {
 public:
  static constexpr std::string_view kClassName = "CMaxAdSDK";
  static void ShowAd(const std::optional<std::string>& param);
  static void SetCreateRoleTimeStamp(const std::optional<std::string>& param);

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.ad.MaxAdBridge";
};

class CTavoniAdSDK final : public ListenerReceiver<CTavoniAdSDK> {
 public:
  static constexpr std::string_view kClassName = "CTavoniAdSDK";
  static void ShowAd(const std::optional<std::string>& param);
  static void OpenPersonalPrivacySettingWindow();

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.ad.CTavoniAdSDK";
};

class CTavoniBannerSDK final : public ListenerReceiver<CTavoniBannerSDK> {
 public:
  static constexpr std::string_view kClassName = "CTavoniBannerSDK";
  static void Show(const std::optional<std::string>& param);
  static void Hide();
  static std::optional<std::string> GetBannerOpenParam();

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.ad.CTavoniBannerSDK";
};

}  // namespace host
