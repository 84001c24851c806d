/*
 * Runs HTTP requests as routines on one receiver component and passes game-data calls to a native
 * bridge. The callback pair and the receiver reference sit together in the host context, so
 * InitSDK has to come before Login and GetServerTime. Login outcomes and ListenCallBack messages
 * go to the stored pair, looked up at delivery, while a server-time reply goes to the function
 * given with its request.
 */
#include "host/platform/server_sdk.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "engine/base/ref.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/loop/time.h"
#include "engine/net/web_request.h"
#include "host/core/host_context.h"
#include "host/util/utility.h"

namespace host {

namespace {

// The pair of the latest InitSDK and the receiver, kept in the host context.
struct ServerSdkState {
  ScriptCallbackPair callback;
  engine::Ref<CVeltrixServerSDK> receiver;
};

ServerSdkState& State() {
  return CurrentHostState<ServerSdkState>();
}

// Success and failure messages: the tag, "|", then the body or the error text.
std::string CallbackMessage(const std::string& tag, const std::string& payload) {
  return tag + "|" + payload;
}

}  // namespace

void CVeltrixServerSDK::InitSDK(ScriptCallbackPair callback) {
  ServerSdkState& state = State();
  state.callback = std::move(callback);
  // A live receiver is reused, so a repeated InitSDK only swaps the pair; once the reference is
  // dead, a new object is made.
  if (state.receiver.alive()) {
    return;
  }
  engine::SceneObject& go = engine::SceneObject::Create(std::string(kReceiverName));
  // The routines run on this object and bridge messages arrive at it, so it has to outlast the
  // scene it was made in.
  engine::KeepAcrossScenes(go);
  state.receiver = go.AddComponent<CVeltrixServerSDK>();
}

CVeltrixServerSDK* CVeltrixServerSDK::receiver() {
  // A dead reference becomes null here, which lets Require report it instead of handing it out.
  return State().receiver.alive() ? State().receiver.get() : nullptr;
}

CVeltrixServerSDK& CVeltrixServerSDK::Require(std::string_view operation,
                                              const std::optional<HeaderMap>& headers) {
  // The receiver is checked first, so a call that lacks both receiver and headers gets the
  // logic_error. An empty map passes; only an absent one is refused.
  CVeltrixServerSDK* self = receiver();
  if (self == nullptr) {
    throw std::logic_error("CVeltrixServerSDK." + std::string(operation) +
                           ": call CVeltrixServerSDK.InitSDK first");
  }
  if (!headers) {
    throw std::invalid_argument("CVeltrixServerSDK." + std::string(operation) +
                                ": the header map is missing");
  }
  return *self;
}

void CVeltrixServerSDK::Login(const std::string& url, const std::optional<HeaderMap>& header,
                              const std::string& postData) {
  CVeltrixServerSDK& self = Require("Login", header);
  self.StartRoutine(self.HttpRequestPost(url, *header, postData, "LoginSuccess", "LoginFail"));
}

void CVeltrixServerSDK::RequestGameData() {
  // Unlike Login, the game-data calls skip Require and go out even with no receiver.
  CUtility::CallNativeFunc(kGameDataBridge, "RequestData", std::nullopt);
}

void CVeltrixServerSDK::RequestDeleteData() {
  CUtility::CallNativeFunc(kGameDataBridge, "DeleteData", std::nullopt);
}

void CVeltrixServerSDK::UploadGameData(const std::optional<std::string>& data) {
  CUtility::CallNativeFunc(kGameDataBridge, "UploadData", data);
}

void CVeltrixServerSDK::GetServerTime(const std::string& url, const std::string& jsonData,
                                      const std::optional<HeaderMap>& headers,
                                      ServerTimeReply luaFunc) {
  CVeltrixServerSDK& self = Require("GetServerTime", headers);
  self.StartRoutine(self.WWWGetServerTime(url, jsonData, *headers, std::move(luaFunc)));
}

// The parameters are taken by value because the coroutine frame must own them: references to
// Login's arguments could dangle once Login has returned.
engine::Routine CVeltrixServerSDK::HttpRequestPost(std::string url, HeaderMap header,
                                                   std::string postData,
                                                   std::string successFuncName,
                                                   std::string failFuncName) {
  auto request = engine::WebRequest::Post(std::move(url), std::move(postData));
  request->setTimeout(kLoginTimeoutSeconds);
  for (const auto& [name, value] : header) {
    request->SetRequestHeader(name, value);
  }
  request->Send();
  co_await engine::WaitForRequest(request);
  // The pair in force now, which a later InitSDK may have replaced since the start.
  const ScriptCallbackPair callback = State().callback;
  // Only the error text decides the outcome: body "abc" with no error gives "LoginSuccess|abc".
  // The message is built before Release because it reads from the request.
  const std::string message = request->error().empty()
                                  ? CallbackMessage(successFuncName, request->text())
                                  : CallbackMessage(failFuncName, request->error());
  request->Release();
  // A login outcome with an empty pair is dropped quietly, since Send would throw.
  if (!callback.empty()) {
    callback.Send(message);
  }
}

engine::Routine CVeltrixServerSDK::WWWGetServerTime(std::string url, std::string jsonData,
                                                    HeaderMap headers, ServerTimeReply luaFunc) {
  auto request = engine::WebRequest::Post(std::move(url), std::move(jsonData));
  for (const auto& [name, value] : headers) {
    request->SetRequestHeader(name, value);
  }
  request->Send();
  // The stall clock restarts whenever progress rises, so a slow but moving download has no total
  // limit here. With the last rise at 10.0 s, the first frame past 12.0 s gives up.
  double lastProgressTime = engine::Time::time();
  float lastProgress = request->downloadProgress();
  while (!request->isDone()) {
    const float progress = request->downloadProgress();
    if (progress > lastProgress) {
      lastProgressTime = engine::Time::time();
      lastProgress = progress;
    }
    if (engine::Time::time() - lastProgressTime > kServerTimeStallSeconds) {
      // The request goes on (the poller holds it while it runs); its outcome is not wanted.
      if (luaFunc) {
        luaFunc("");
      }
      // Ending here keeps the reply below from being called a second time.
      co_return;
    }
    co_await engine::NextFrame{};
  }
  // The reply comes one frame after completion is seen, even when the request was done at the
  // first check.
  co_await engine::NextFrame{};
  if (luaFunc) {
    luaFunc(request->error().empty() ? request->text() : std::string());
  }
}

void CVeltrixServerSDK::ListenCallBack(const std::string& param) {
  // The copy keeps the function alive while it runs, even if the script calls InitSDK from inside
  // it and replaces the stored pair.
  const ScriptCallbackPair callback = State().callback;
  callback.Send(param);
}

void CVeltrixServerSDK::OnCreate() {
  RegisterMessage("ListenCallBack", [this](const std::string& text) { ListenCallBack(text); });
}

void InstallServerTimeForwarding() {
  // The receiver is looked up on each call, not now, so the forwarder can be installed before
  // InitSDK.
  CUtility::SetServerTimeForwarder([](const std::string& url, const std::string& jsonData,
                                      const std::optional<engine::OrderedStringMap>& headers,
                                      CUtility::ServerTimeReply luaFunc) {
    CVeltrixServerSDK::GetServerTime(url, jsonData, headers, std::move(luaFunc));
  });
}

}  // namespace host
