/*
 * Forwards login calls to the Java bridge by method name and carries its answers back through one
 * receiver object, which hands each ListenCallBack text to the stored script pair.
 */
#include "host/platform/login_sdk.h"

#include <utility>

#include "engine/base/scene.h"
#include "host/core/host_context.h"
#include "host/util/utility.h"

namespace host {

namespace {
struct LoginCallbackState {
  ScriptCallbackPair callback;
};
}  // namespace

ScriptCallbackPair& CVeltrixLoginSDK::Callback() {
  return CurrentHostState<LoginCallbackState>().callback;
}

void CVeltrixLoginSDK::InitSDK(ScriptCallbackPair callback) {
  // Once the receiver has been destroyed, the next InitSDK makes a new one and replaces the pair.
  if (m_Go.alive()) {
    return;  // the pair of the first call stays in force
  }
  engine::SceneObject& go = engine::SceneObject::Create(std::string(kReceiverName));
  m_Go = go;
  go.AddComponent<CVeltrixLoginSDK>();
  Callback() = std::move(callback);
  engine::KeepAcrossScenes(go);
}

void CVeltrixLoginSDK::Login(const std::optional<std::string>& loginType) {
  CUtility::CallNativeFunc(NativeActivity, "Login", loginType);
}

void CVeltrixLoginSDK::Logout() {
  CUtility::CallNativeFuncReturnValue(NativeActivity, "Logout", std::nullopt);
}

bool CVeltrixLoginSDK::IsLogged(const std::optional<std::string>& loginType) {
  // A missing answer compares unequal to "1" and so reads as not logged in.
  return CUtility::CallNativeFuncReturnValue(NativeActivity, "IsLogged", loginType) == "1";
}

std::optional<std::string> CVeltrixLoginSDK::GetSDKUserId(
    const std::optional<std::string>& loginType) {
  return CUtility::CallNativeFuncReturnValue(NativeActivity, "GetLoginUserId", loginType);
}

void CVeltrixLoginSDK::ListenCallBack(const std::string& param) {
  Callback().Send(param);
}

void CVeltrixLoginSDK::OnCreate() {
  // Ties the message name to the method; the text must match the name the Java side sends.
  RegisterMessage("ListenCallBack", [this](const std::string& text) { ListenCallBack(text); });
}

// Dropping m_Go lets the next InitSDK create a receiver and store a new pair.
void CVeltrixLoginSDK::ResetState() {
  Callback() = {};
  m_Go.reset();
}

}  // namespace host
