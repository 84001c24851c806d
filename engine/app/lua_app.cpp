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
  Enum<Platform>(env, "engine", "RuntimePlatform")
      .Value("Android", Platform::Android)
      .Value("IOS", Platform::IOS)
      .Value("Editor", Platform::Editor)
      .Value("Desktop", Platform::Desktop);
  Enum<NetworkReachability>(env, "engine", "NetworkReachability")
      .Value("NotReachable", NetworkReachability::NotReachable)
      .Value("ViaCarrierData", NetworkReachability::ViaCarrierData)
      .Value("ViaLocalArea", NetworkReachability::ViaLocalArea);
  // Every language the enumeration knows, under the names SystemLanguageName gives them.
  Enum<SystemLanguage> languages(env, "engine", "SystemLanguage");
  for (int i = 0; i <= static_cast<int>(SystemLanguage::Unknown); ++i) {
    const auto language = static_cast<SystemLanguage>(i);
    languages.Value(SystemLanguageName(language), language);
  }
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
      .Static<&Application::Quit>("Quit");
  // The screen as scripts usually ask for it.
  Class<ScreenStatics>(env, "engine", "Screen")
      .StaticProperty<&Application::screenWidth>("width")
      .StaticProperty<&Application::screenHeight>("height");
}

}  // namespace engine
