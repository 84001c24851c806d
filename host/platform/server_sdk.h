// CVeltrixServerSDK: the scripts' channel to the game server. Login is an HTTP POST whose
// outcome goes to the script callback pair as "LoginSuccess|BODY" or "LoginFail|ERROR"; the
// server-time request hands its body (or "" on failure or a stall of more than 2 s without
// progress) to a function of its own; the three game-data calls go to the Java game-data
// bridge, whose answers come back later as ListenCallBack messages to the receiver object
// "CVeltrixServerSDK" (no "~"), made by the first InitSDK and kept across scene changes.
//
// The scripts give every address, header and body. Nothing of a login's body, headers or
// answer is written to the log: they carry credentials and tokens.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/base/component.h"
#include "engine/loop/routine.h"
#include "engine/lua/ordered_string_map.h"
#include "host/platform/script_callback.h"

namespace host {

class CVeltrixServerSDK final : public engine::Component {
 public:
  using HeaderMap = engine::OrderedStringMap;
  // The server-time function: called with the body, or "".
  using ServerTimeReply = std::function<void(const std::string& body)>;

  static constexpr std::string_view kReceiverName = "CVeltrixServerSDK";
  static constexpr std::string_view kGameDataBridge = "com.sdk.veltrixServer.GameDataBridge";
  static constexpr double kLoginTimeoutSeconds = 8.0;
  static constexpr double kServerTimeStallSeconds = 2.0;

  // Stores the pair (every call: a later pair replaces it, also for requests in flight) and
  // makes the receiver on the first call.
  static void InitSDK(ScriptCallbackPair callback);
  // Starts the login POST. Throws std::logic_error before InitSDK and std::invalid_argument
  // for a missing header map; nothing is sent then.
  static void Login(const std::string& url, const std::optional<HeaderMap>& header,
                    const std::string& postData);
  static void RequestGameData();
  static void RequestDeleteData();
  static void UploadGameData(const std::optional<std::string>& data);
  // Starts the server-time routine on the receiver; throws as Login does.
  static void GetServerTime(const std::string& url, const std::string& jsonData,
                            const std::optional<HeaderMap>& headers, ServerTimeReply luaFunc);

  // The server-time routine, not started.
  engine::Routine WWWGetServerTime(std::string url, std::string jsonData, HeaderMap headers,
                                   ServerTimeReply luaFunc);

  // Message from the Java side: calls the stored pair with the text.
  void ListenCallBack(const std::string& param);

  void OnCreate() override;

  // The receiver, when InitSDK has made it.
  static CVeltrixServerSDK* receiver();

 private:
  engine::Routine HttpRequestPost(std::string url, HeaderMap header, std::string postData,
                                  std::string successFuncName, std::string failFuncName);
  // The receiver, or std::logic_error naming `operation`; `headers` must be present.
  static CVeltrixServerSDK& Require(std::string_view operation,
                                    const std::optional<HeaderMap>& headers);
};

// Installs CUtility.GetServerTime's forwarding to CVeltrixServerSDK.GetServerTime in the
// current host context.
void InstallServerTimeForwarding();

}  // namespace host
