#include "host/platform/device_sdks.h"

#include <charconv>
#include <utility>

#include "engine/base/scene_object.h"
#include "engine/input/input.h"
#include "engine/loop/runtime.h"
#include "engine/native/java_bridge.h"
#include "engine/native/java_simulator.h"
#include "host/core/host_context.h"
#include "host/util/utility.h"

namespace host {

namespace {

// CNativeBridgeSDK names the main activity directly (it has no NativeActivity field).
constexpr std::string_view kMainActivity = engine::native::kMainActivityClass;

// Per host context: the script host of a run installs it.
struct BackButtonState {
  std::function<void()> handler;
};

std::function<void()>& BackButtonHandler() {
  return CurrentHostState<BackButtonState>().handler;
}

}  // namespace

std::optional<std::int32_t> ParseInt32(std::string_view text) {
  std::string_view digits = text;
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);  // from_chars takes "-" but not "+"
    if (!digits.empty() && digits.front() == '-') {
      return std::nullopt;
    }
  }
  std::int32_t value = 0;
  const char* end = digits.data() + digits.size();
  auto [ptr, ec] = std::from_chars(digits.data(), end, value, 10);
  if (ec != std::errc() || ptr != end || digits.empty()) {
    return std::nullopt;
  }
  return value;
}

void CFeedbackSDK::OpenEmailFeedback(const std::optional<std::string>& userId) {
  CUtility::CallNativeFunc(NativeActivity, "OpenEmailFeedback", userId);
}

void CNativeBridgeSDK::InitSDK() {
  engine::SceneObject::Create(std::string(kReceiverName)).AddComponent<CNativeBridgeSDK>();
}

std::int32_t CNativeBridgeSDK::GetPhoneTopHeight() {
  const std::optional<std::string> answer =
      CUtility::CallNativeFuncReturnValue(kMainActivity, "GetPhoneNotchScreenHeight", std::nullopt);
  if (!answer) {
    throw SdkError("GetPhoneTopHeight() fail, error:the Java side returned null");
  }
  const std::optional<std::int32_t> height = ParseInt32(*answer);
  if (!height) {
    throw SdkError("GetPhoneTopHeight() fail, error:\"" + *answer +
                   "\" is not a 32-bit decimal integer");
  }
  return *height;
}

void CNativeBridgeSDK::StoreScore() {
  CUtility::CallNativeFunc(kMainActivity, "StoreScore", std::nullopt);
}

void CNativeBridgeSDK::OnKeyDownEvent() {
  // A copy: the handler may install another one.
  const std::function<void()> handler = BackButtonHandler();
  if (handler) {
    handler();
  }
}

namespace {

// On a desktop the simulated Java side plays the device's part: the Escape key (or a window's
// back key, which arrives as Escape) is the back key, reported as the Java side does, by a
// message to the receiver that reaches it at the start of the next frame.
void ForwardDesktopBackKey() {
  if (engine::Input::GetKeyDown("escape")) {
    engine::native::SendFromJava(std::string(CNativeBridgeSDK::kReceiverName), "OnKeyDownEvent",
                                 "");
  }
}

}  // namespace

void CNativeBridgeSDK::OnCreate() {
  RegisterMessage("OnKeyDownEvent", [this](const std::string&) { OnKeyDownEvent(); });
  if (dynamic_cast<engine::native::JavaSimulator*>(&engine::native::CurrentJavaBackend()) !=
      nullptr) {
    engine::Runtime::EnsureHook(engine::FramePhase::AfterUpdate, &ForwardDesktopBackKey);
  }
}

void SetBackButtonHandler(std::function<void()> handler) {
  BackButtonHandler() = std::move(handler);
}

}  // namespace host
