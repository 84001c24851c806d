/*
 * Registers the platform wrapper classes with a Lua environment, so that scripts can call their
 * static operations by name. Wrappers that are components are bound as handles deriving from
 * Component and also offer their message method; the others are bound as plain classes with static
 * functions only. InitSDK functions that take Lua values go through small adapters here, which
 * turn tables and functions into C++ callbacks first. The game server and notification classes are
 * added by BindPlatformServices at the end.
 */
#include "host/platform/lua_platform_sdks.h"

#include <string>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "host/platform/lua_platform_services.h"
#include "host/platform/lua_script_callback.h"
#include "host/platform/platform_sdks.h"

namespace host {

namespace {

// Receiver components cross into scripts as handles, like every engine component: a global
// class held by handle, deriving from Component.
template <class T>
engine::Class<T> ReceiverClass(engine::LuaEnv& env, std::string_view name) {
  return engine::ObjectClass<T, engine::Component>(env, "", name);
}

// The pair is built before InitSDK runs, so a nil function throws and no receiver is created.
void LoginInit(engine::LuaTable luaT, engine::LuaFunction luaF) {
  CVeltrixLoginSDK::InitSDK(
      MakeScriptCallbackPair(std::move(luaT), std::move(luaF), "CVeltrixLoginSDK.InitSDK"));
}

// InitSDK(lt) of an advert or banner wrapper: the listener is read before anything changes.
template <class T>
void ListenerInit(const engine::LuaTable& lt) {
  // T must offer kClassName, which names the wrapper in the error text: CMaxAdSDK, for one, passes
  // its class name followed by ".InitSDK".
  T::InitSDK(ReadScriptListener(lt, std::string(T::kClassName) + ".InitSDK"));
}

}  // namespace

// Each chain maps a script name to a C++ function, with the parameter names listed in the order of
// the C++ parameters. Static entries are called on the class, Method entries on a receiver handle.
void BindPlatformSdks(engine::LuaEnv& env) {
  // InitSDK goes through LoginInit because the C++ function takes one ready pair, while scripts
  // pass a table and a function separately.
  ReceiverClass<CVeltrixLoginSDK>(env, "CVeltrixLoginSDK")
      .Static<&LoginInit>("InitSDK", {"luaT", "luaF"})
      .Static<&CVeltrixLoginSDK::Login>("Login", {"loginType"})
      .Static<&CVeltrixLoginSDK::Logout>("Logout")
      .Static<&CVeltrixLoginSDK::IsLogged>("IsLogged", {"loginType"})
      .Static<&CVeltrixLoginSDK::GetSDKUserId>("GetSDKUserId", {"loginType"})
      .Method<&CVeltrixLoginSDK::ListenCallBack>("ListenCallBack", {"param"});

  // Not a receiver: scripts get no handle to it and only call its static functions.
  engine::Class<CVeltrixAnalyticsSDK>(env, "CVeltrixAnalyticsSDK")
      .Static<&CVeltrixAnalyticsSDK::InitSDK>("InitSDK")
      .Static<&CVeltrixAnalyticsSDK::CustomEvent>("CustomEvent", {"str"});

  engine::Class<CAppsFlyerSDK>(env, "CAppsFlyerSDK")
      .Static<&CAppsFlyerSDK::InitSDK>("InitSDK")
      .Static<&CAppsFlyerSDK::CustomEvent>("CustomEvent", {"str"})
      .Static<&CAppsFlyerSDK::Purchase>("Purchase", {"str"})
      .Static<&CAppsFlyerSDK::GetAppsflyerId>("GetAppsflyerId");

  engine::Class<CFirebaseSDK>(env, "CFirebaseSDK")
      .Static<&CFirebaseSDK::InitSDK>("InitSDK")
      .Static<&CFirebaseSDK::CustomEvent>("CustomEvent", {"str"})
      .Static<&CFirebaseSDK::LtvEvent>("LtvEvent", {"param"});

  engine::Class<CUMengSDK>(env, "CUMengSDK")
      .Static<&CUMengSDK::InitSDK>("InitSDK")
      .Static<&CUMengSDK::CustomEvent>("CustomEvent", {"str"})
      .Static<&CUMengSDK::CustomEventParams>("CustomEventParams", {"str"});

  engine::Class<CTavoniStatisticsSDK>(env, "CTavoniStatisticsSDK")
      .Static<&CTavoniStatisticsSDK::InitSDK>("InitSDK")
      .Static<&CTavoniStatisticsSDK::CustomEvent>("CustomEvent", {"str"});

  // The three wrappers bound with ListenerInit take a single table whose "this" entry is the
  // listener, unlike the login wrapper with its table and function.
  ReceiverClass<CMaxAdSDK>(env, "CMaxAdSDK")
      .Static<&ListenerInit<CMaxAdSDK>>("InitSDK", {"lt"})
      .Static<&CMaxAdSDK::ShowAd>("ShowAd", {"param"})
      .Static<&CMaxAdSDK::SetCreateRoleTimeStamp>("SetCreateRoleTimeStamp", {"param"})
      .Method<&CMaxAdSDK::ListenCallBack>("ListenCallBack", {"param"});

  ReceiverClass<CTavoniAdSDK>(env, "CTavoniAdSDK")
      .Static<&ListenerInit<CTavoniAdSDK>>("InitSDK", {"lt"})
      .Static<&CTavoniAdSDK::ShowAd>("ShowAd", {"param"})
      .Static<&CTavoniAdSDK::OpenPersonalPrivacySettingWindow>("OpenPersonalPrivacySettingWindow")
      .Method<&CTavoniAdSDK::ListenCallBack>("ListenCallBack", {"param"});

  ReceiverClass<CTavoniBannerSDK>(env, "CTavoniBannerSDK")
      .Static<&ListenerInit<CTavoniBannerSDK>>("InitSDK", {"lt"})
      .Static<&CTavoniBannerSDK::Show>("Show", {"param"})
      .Static<&CTavoniBannerSDK::Hide>("Hide")
      .Static<&CTavoniBannerSDK::GetBannerOpenParam>("GetBannerOpenParam")
      .Method<&CTavoniBannerSDK::ListenCallBack>("ListenCallBack", {"param"});

  engine::Class<CFeedbackSDK>(env, "CFeedbackSDK")
      .Static<&CFeedbackSDK::OpenEmailFeedback>("OpenEmailFeedback", {"userId"});

  // Takes no script callback, so its InitSDK is bound directly, without an adapter.
  ReceiverClass<CNativeBridgeSDK>(env, "CNativeBridgeSDK")
      .Static<&CNativeBridgeSDK::InitSDK>("InitSDK")
      .Static<&CNativeBridgeSDK::GetPhoneTopHeight>("GetPhoneTopHeight")
      .Static<&CNativeBridgeSDK::StoreScore>("StoreScore")
      .Method<&CNativeBridgeSDK::OnKeyDownEvent>("OnKeyDownEvent");

  BindPlatformServices(env);
}

}  // namespace host
