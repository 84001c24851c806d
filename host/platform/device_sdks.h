// Small device wrappers on the main activity: CFeedbackSDK (feedback mail) and
// CNativeBridgeSDK (notch height, store rating, and the back key). Each CNativeBridgeSDK.InitSDK
// makes a new receiver "~CNativeBridgeSDK" in the active scene; its OnKeyDownEvent message runs
// the back-button handler, which the script host installs (SetBackButtonHandler) so that the
// key reaches the script main table's onBackButtonClick.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/base/component.h"
#include "engine/native/java_bridge.h"

namespace host {

// A wrapper operation that got an answer it cannot use.
class SdkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class CFeedbackSDK {
 public:
  static void OpenEmailFeedback(const std::optional<std::string>& userId);

 private:
  static constexpr std::string_view NativeActivity = engine::native::kMainActivityClass;
};

class CNativeBridgeSDK final : public engine::Component {
 public:
  static constexpr std::string_view kReceiverName = "~CNativeBridgeSDK";

  static void InitSDK();
  // The Java string parsed as a signed 32-bit decimal integer ("88", "-5"). Throws SdkError
  // ("GetPhoneTopHeight() fail, error:...") for null or anything else ("12ab", " 8", "").
  static std::int32_t GetPhoneTopHeight();
  static void StoreScore();

  // Message from the Java side when the device's back key is pressed.
  void OnKeyDownEvent();

  void OnCreate() override;
};

// What OnKeyDownEvent runs; an empty function (the default) does nothing.
void SetBackButtonHandler(std::function<void()> handler);

// Parses a whole signed 32-bit decimal integer: an optional sign and digits, nothing else.
std::optional<std::int32_t> ParseInt32(std::string_view text);

}  // namespace host
