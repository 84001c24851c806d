// Scripts read the application's values (only the clipboard is writable) and compare the
// enumerated ones with the enum tables: Application.platform == engine.RuntimePlatform.Android,
// Application.systemLanguage == engine.SystemLanguage.German. platformName gives the lower-case
// name ("android") as the command line spells it.
#include "engine/app/lua_app.h"

#include <string>
#include <string_view>

#include "engine/app/application.h"
#include "engine/lua/binding.h"

namespace engine {

namespace {

// The class behind engine.Screen, which has statics only.
struct ScreenStatics {};

std::string PlatformNameOf() {
  return std::string(PlatformName(Application::platform()));
}

void BindEnums(LuaEnv& env) {
  BindEnumNames<Platform>(env, "engine", "RuntimePlatform");
  BindEnumNames<NetworkReachability>(env, "engine", "NetworkReachability");
  // Every language the enumeration knows, under the names SystemLanguageName gives them.
  BindEnumNames<SystemLanguage>(env, "engine", "SystemLanguage");
}

}  // namespace

void BindApp(LuaEnv& env) {
  BindEnums(env);
  Class<Application>(env, "engine", "Application")
      .StaticProperty<&Application::platform>("platform")
      .StaticProperty<&PlatformNameOf>("platformName")
      .StaticProperty<&Application::isMobilePlatform>("isMobilePlatform")
      .StaticProperty<&Application::isEditor>("isEditor")
      .StaticProperty<&Application::version>("version")
      .StaticProperty<&Application::deviceModel>("deviceModel")
      .StaticProperty<&Application::screenWidth>("screenWidth")
      .StaticProperty<&Application::screenHeight>("screenHeight")
      .StaticProperty<&Application::systemLanguage>("systemLanguage")
      .StaticProperty<&Application::internetReachability>("internetReachability")
      .StaticProperty<&Application::persistentDataPath>("persistentDataPath")
      .StaticProperty<&Application::dataPath>("dataPath")
      .StaticProperty<&Application::clipboard, &Application::setClipboard>("clipboard")
      .StaticProperty<&Application::quitRequested>("quitRequested")
      .Static<&Application::OpenURL>("OpenURL", {"url"})
      .Static<&Application::Quit>("Quit", {"exitCode"});
  // The screen as scripts usually ask for it.
  Class<ScreenStatics>(env, "engine", "Screen")
      .StaticProperty<&Application::screenWidth>("width")
      .StaticProperty<&Application::screenHeight>("height");
}

}  // namespace engine
