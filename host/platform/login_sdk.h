// CVeltrixLoginSDK: the login wrapper. Its static operations call the Java login bridge; its
// receiver object "~CVeltrixLoginSDK" (made by the first InitSDK only, kept across scene
// changes) passes the Java side's ListenCallBack messages to the script callback pair of
// that first InitSDK.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "host/platform/script_callback.h"

namespace host {

class CVeltrixLoginSDK final : public engine::Component {
 public:
  static constexpr std::string_view kReceiverName = "~CVeltrixLoginSDK";

  // Creates the receiver and stores the pair, unless a receiver exists already: then nothing
  // changes and the first pair stays in force.
  static void InitSDK(ScriptCallbackPair callback);
  static void Login(const std::optional<std::string>& loginType);
  // Calls the string-returning "Logout" and drops its result.
  static void Logout();
  // True exactly when the Java answer is the text "1".
  static bool IsLogged(const std::optional<std::string>& loginType);
  static std::optional<std::string> GetSDKUserId(const std::optional<std::string>& loginType);

  // Message from the Java side: calls the stored pair with the text.
  void ListenCallBack(const std::string& param);

  void OnCreate() override;

  // Forgets the receiver and the pair (tests and shutdown).
  static void ResetState();

 private:
  static constexpr std::string_view NativeActivity = "com.sdk.login.LoginBridge";
  // The table `lt` and function `luaFunc`, kept in the host context.
  static ScriptCallbackPair& Callback();
  static inline engine::Ref<engine::SceneObject> m_Go;
};

}  // namespace host
