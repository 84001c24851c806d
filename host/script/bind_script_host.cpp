// Script bindings of CAppConst and CLuaMgr.
#include "engine/base/lua_ref.h"
#include "engine/lua/class.h"
#include "host/core/app_const.h"
#include "host/script/exposed_classes.h"
#include "host/script/script_host.h"

namespace host {
// Both classes are bound into the environment passed in; CAppConst is bound through static members
// only, while CLuaMgr is an engine component with methods.
void BindScriptHostClasses(engine::LuaEnv& env) {
  using engine::Class;

  // Constants are handed over by value while binding, the string ones as std::string copies. The
  // static fields and properties name the member itself, so they are not tied to the value it had
  // at binding time. RealHotUpdateUrl is the one property here given a setter.
  Class<CAppConst>(env, "CAppConst")
      .Constant("DEBUG_MODE", CAppConst::DEBUG_MODE)
      .Constant("UPDATE_MODE", CAppConst::UPDATE_MODE)
      .Constant("ENCODE_LUA", CAppConst::ENCODE_LUA)
      .Constant("APP_NAME", std::string(CAppConst::APP_NAME))
      .Constant("GAME_FRAME", CAppConst::GAME_FRAME)
      .Constant("RES_MUSIC_PREFIX", std::string(CAppConst::RES_MUSIC_PREFIX))
      .Constant("RES_SOUND_PREFIX", std::string(CAppConst::RES_SOUND_PREFIX))
      .StaticProperty<&CAppConst::ENCODE_KEY>("ENCODE_KEY")
      .StaticField<&CAppConst::DYNAMIC_PARAM_URL>("DYNAMIC_PARAM_URL")
      .StaticField<&CAppConst::REVIEW_STATE>("REVIEW_STATE")
      .StaticField<&CAppConst::UPDATE_URL>("UPDATE_URL")
      .StaticField<&CAppConst::GAME_SERVER_URL>("GAME_SERVER_URL")
      .StaticProperty<&CAppConst::AssetBundleRootPath>("AssetBundleRootPath")
      .StaticProperty<&CAppConst::LuaFilePath>("LuaFilePath")
      .StaticProperty<&CAppConst::DataFileFolderPath>("DataFileFolderPath")
      .StaticProperty<&CAppConst::AppContentPath>("AppContentPath")
      .StaticProperty<&CAppConst::RealHotUpdateUrl, &CAppConst::setRealHotUpdateUrl>(
          "RealHotUpdateUrl");

  // Scripts can reach the manager through the static Instance property and call the three methods
  // on it.
  engine::ObjectClass<CLuaMgr, engine::Component>(env, "", "CLuaMgr")
      .StaticProperty<&CLuaMgr::Instance>("Instance")
      .Method<&CLuaMgr::Init>("Init")
      .Method<&CLuaMgr::OnBackButtonClick>("OnBackButtonClick")
      .Method<&CLuaMgr::Dispose>("Dispose");
}

}  // namespace host
