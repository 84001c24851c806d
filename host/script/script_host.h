// CLuaMgr: owns the one Lua environment of the application. Its Init creates the environment,
// installs the module loader that reads modules from the Lua root, runs `require 'luaMain'`,
// takes the global `luaMain` as the script main object and calls its init. From then on it
// forwards the frame, physics-step, late-frame, focus and back-key events to that object.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/base/ref.h"
#include "engine/lua/env.h"
#include "host/core/mgr_base.h"
#include "host/script/script_interfaces.h"

namespace host {

class CLuaMgr : public CMgrBase {
 public:
  static CLuaMgr* Instance();

  // Creates the environment and starts the scripts. A script error (in luaMain.lua, in init)
  // reaches the caller as engine::ScriptError.
  void Init();
  // The environment, or nullptr before Init and after Dispose.
  engine::LuaEnv* GetLuaEnv() const { return m_LuaEnv.get(); }
  // The device's back key: forwarded to the script main object, if there is one.
  void OnBackButtonClick();
  // Disposes the environment and forgets the script main object: no further calls are made.
  void Dispose();
  // Disposes the running manager's environment, if there is one, while every object its
  // finalisers may read still exists: the end of a run calls it before the teardown.
  static void DisposeRunning();

  // Development runs: scripts are named in errors and tracebacks after their packed sources
  // under `folder` (the files the user edits) rather than the copies in the Lua root. Empty
  // (the default) names them after the copies they are read from.
  static void SetSourceFolder(std::string folder);

  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnFocusChanged(bool focused) override;

 private:
  // Reads module N from LuaFilePath + N + ".lua"; the path becomes the chunk name.
  static std::optional<std::string> CustomLuaFilePath(std::string& moduleName);
  // Runs one forwarded call; a script error is logged with its traceback and the game goes on.
  template <class Call>
  void Forward(const char* what, Call&& call);

  static inline engine::Ref<CLuaMgr> s_Instance;
  std::unique_ptr<engine::LuaEnv> m_LuaEnv;
  ILuaMain m_LuaMain;
};

// Gives host code access to the scripts' configuration object `configMgr`.
class CLuaBridge {
 public:
  static void Init();
  static void Dispose();
  // The scripts' text for a text id; "" with an error line when there is no configuration.
  static std::string GetLanguage(int id);

 private:
  static inline IConfigManager m_ConfigMgr;
};

}  // namespace host
