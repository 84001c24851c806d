/*
 * Binds the game server client and the notification scheduler for scripts, using two adapters to
 * turn Lua functions into the C++ callbacks the server client takes.
 */
#include "host/platform/lua_platform_services.h"

#include <optional>
#include <string>
#include <utility>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "host/platform/local_notification_sdk.h"
#include "host/platform/lua_script_callback.h"
#include "host/platform/server_sdk.h"
#include "host/util/lua_utility.h"

namespace host {

namespace {

// A nil func throws while the argument is being built, so InitSDK is not entered.
void ServerInit(engine::LuaTable lt, engine::LuaFunction func) {
  CVeltrixServerSDK::InitSDK(
      MakeScriptCallbackPair(std::move(lt), std::move(func), "CVeltrixServerSDK.InitSDK"));
}

// Only the last argument needs converting: the Lua function becomes a reply handler, while the
// url, data and optional headers pass through unchanged.
void ServerTime(const std::string& url, const std::string& jsonData,
                const std::optional<engine::OrderedStringMap>& headers,
                engine::LuaFunction luaFunc) {
  CVeltrixServerSDK::GetServerTime(url, jsonData, headers,
                                   ServerTimeReplyFromLua(std::move(luaFunc)));
}

}  // namespace

void BindPlatformServices(engine::LuaEnv& env) {
  engine::ObjectClass<CVeltrixServerSDK, engine::Component>(env, "", "CVeltrixServerSDK")
      .Static<&ServerInit>("InitSDK", {"lt", "func"})
      .Static<&CVeltrixServerSDK::Login>("Login", {"url", "header", "postData"})
      .Static<&CVeltrixServerSDK::RequestGameData>("RequestGameData")
      .Static<&CVeltrixServerSDK::RequestDeleteData>("RequestDeleteData")
      .Static<&CVeltrixServerSDK::UploadGameData>("UploadGameData", {"data"})
      .Static<&ServerTime>("GetServerTime", {"url", "jsonData", "headers", "luaFunc"})
      .Method<&CVeltrixServerSDK::ListenCallBack>("ListenCallBack", {"param"});

  // Instance is a property, so merely reading it from a script can create the scheduler object.
  // Scripts still have to call Init on it before adding, deleting or asking for the launch type.
  // SetClock and the focus handler are not bound, which leaves the clock and focus changes to C++
  // code.
  engine::ObjectClass<CLocalNotificationSDK, engine::Component>(env, "", "CLocalNotificationSDK")
      .StaticProperty<&CLocalNotificationSDK::Instance>("Instance")
      .Method<&CLocalNotificationSDK::Init>("Init")
      .Method<&CLocalNotificationSDK::AddNotification>(
          "AddNotification", {"pos", "subPos", "title", "body", "sendTimeStamp"})
      .Method<&CLocalNotificationSDK::DeleteNotification>("DeleteNotification", {"pos", "subPos"})
      .Method<&CLocalNotificationSDK::GetLaunchType>("GetLaunchType")
      .Method<&CLocalNotificationSDK::OnExitGame>("OnExitGame");
}

}  // namespace host
