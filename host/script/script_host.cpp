#include "host/script/script_host.h"

#include <filesystem>

#include "engine/files/read_file.h"
#include "engine/log/log.h"
#include "engine/lua/script_error.h"
#include "host/core/app_const.h"
#include "host/core/host_context.h"
#include "host/platform/device_sdks.h"
#include "host/platform/platform_sdks.h"
#include "host/script/exposed_classes.h"

namespace host {

CLuaMgr* CLuaMgr::Instance() {
  return InstanceOf(s_Instance, "CLuaManager");
}

namespace {
struct ScriptSourceNames {
  std::string folder;  // "" or the packed Lua folder, with a trailing "/"
};
}  // namespace

void CLuaMgr::SetSourceFolder(std::string folder) {
  if (!folder.empty() && folder.back() != '/') {
    folder += '/';
  }
  CurrentHostState<ScriptSourceNames>().folder = std::move(folder);
}

std::optional<std::string> CLuaMgr::CustomLuaFilePath(std::string& moduleName) {
  // The name is used as it is: "ui.main" is the file ui.main.lua, "ui/main" reaches into ui/.
  const std::string path = CAppConst::LuaFilePath() + moduleName + ".lua";
  const std::string& sources = CurrentHostState<ScriptSourceNames>().folder;
  const std::string source = sources.empty() ? std::string() : sources + moduleName + ".lua";
  moduleName = path;
  std::error_code ec;
  if (std::filesystem::is_regular_file(path, ec)) {
    if (engine::Result<std::string> bytes = engine::ReadWholeFile(path)) {
      if (!source.empty() && std::filesystem::is_regular_file(source, ec)) {
        moduleName = source;
      }
      return std::move(*bytes);
    }
  }
  engine::log::Error("lua file is non-exist : " + path);
  return std::nullopt;
}

void CLuaMgr::Init() {
  m_LuaEnv = std::make_unique<engine::LuaEnv>();
  // SIGINT and SIGTERM stop a script that never returns (an endless loop) with a script error.
  m_LuaEnv->ReceiveInterrupts();
  // The binding docs serve `morna api`; a game never reads them.
  m_LuaEnv->bindings().StopRecording();
  BindExposedClasses(*m_LuaEnv);
  m_LuaEnv->AddLoader(&CustomLuaFilePath);
  m_LuaEnv->DoString("require 'luaMain'", "chunk");
  // The module must leave its main table in the global luaMain; what require returns is
  // not used.
  m_LuaMain = ILuaMain(m_LuaEnv->Global<engine::LuaTable>("luaMain"));
  if (!m_LuaMain) {
    throw engine::ScriptError(
        "the global luaMain is not set: luaMain.lua must assign its table to it");
  }
  // The device's back key reaches the scripts through this manager.
  SetBackButtonHandler([] {
    if (CLuaMgr* mgr = CLuaMgr::Instance()) {
      mgr->OnBackButtonClick();
    }
  });
  m_LuaMain.init();
  CLuaBridge::Init();
}

template <class Call>
void CLuaMgr::Forward(const char* what, Call&& call) {
  if (!m_LuaMain) {
    return;
  }
  try {
    call();
  } catch (const std::exception&) {
    engine::log::CurrentException(what);
  }
}

void CLuaMgr::Update() {
  Forward("luaMain.onUpdate", [this] { m_LuaMain.onUpdate(); });
  Forward("luaMain.onCoUpdate", [this] { m_LuaMain.onCoUpdate(); });
}

void CLuaMgr::FixedUpdate() {
  Forward("luaMain.onFixedUpdate", [this] { m_LuaMain.onFixedUpdate(); });
}

void CLuaMgr::LateUpdate() {
  Forward("luaMain.onLateUpdate", [this] { m_LuaMain.onLateUpdate(); });
}

void CLuaMgr::OnFocusChanged(bool focused) {
  Forward("luaMain.onApplicationFocus", [this, focused] { m_LuaMain.onApplicationFocus(focused); });
}

void CLuaMgr::OnBackButtonClick() {
  Forward("luaMain.onBackButtonClick", [this] { m_LuaMain.onBackButtonClick(); });
}

void CLuaMgr::Dispose() {
  m_LuaMain = ILuaMain();
  // The SDK wrappers hold script callbacks; they go before the environment does.
  ResetPlatformSdks();
  SetBackButtonHandler(nullptr);
  if (m_LuaEnv) {
    m_LuaEnv->Dispose();
    m_LuaEnv.reset();
  }
  CLuaBridge::Dispose();
}

void CLuaMgr::DisposeRunning() {
  if (CLuaMgr* running = s_Instance.get()) {
    running->Dispose();
  }
}

void CLuaBridge::Init() {
  CLuaMgr* mgr = CLuaMgr::Instance();
  engine::LuaEnv* env = mgr != nullptr ? mgr->GetLuaEnv() : nullptr;
  if (env == nullptr) {
    engine::log::Error("CLuaBridge Error : there is no Lua environment");
    return;
  }
  m_ConfigMgr = IConfigManager(env->Global<engine::LuaTable>("configMgr"));
  if (!m_ConfigMgr) {
    engine::log::Error("CLuaBridge Error : the global configMgr is not set");
  }
}

void CLuaBridge::Dispose() {
  m_ConfigMgr = IConfigManager();
}

std::string CLuaBridge::GetLanguage(int id) {
  if (!m_ConfigMgr) {
    engine::log::Error("CLuaBridge Error : GetLanguage before the scripts set configMgr");
    return "";
  }
  return m_ConfigMgr.getLanguage(id);
}

}  // namespace host
