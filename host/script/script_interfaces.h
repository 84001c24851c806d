// The host interfaces that the script main module and the configuration manager implement:
// each is a Lua table whose functions carry the interface's method names, called with the
// table first. A missing function raises the script error "no such function NAME".
#pragma once

#include <string>

#include "engine/lua/ref.h"

namespace host {

class ILuaMain {
 public:
  ILuaMain() : ILuaMain(engine::LuaTable()) {}
  explicit ILuaMain(engine::LuaTable table)
      : m_Table(std::move(table)),
        m_Init(m_Table.Name("init")),
        m_OnUpdate(m_Table.Name("onUpdate")),
        m_OnFixedUpdate(m_Table.Name("onFixedUpdate")),
        m_OnLateUpdate(m_Table.Name("onLateUpdate")),
        m_OnCoUpdate(m_Table.Name("onCoUpdate")),
        m_OnBackButtonClick(m_Table.Name("onBackButtonClick")),
        m_OnApplicationFocus(m_Table.Name("onApplicationFocus")) {}

  explicit operator bool() const { return !m_Table.isNil(); }

  void init() const { m_Table.CallMethod(m_Init); }
  void onUpdate() const { m_Table.CallMethod(m_OnUpdate); }
  void onFixedUpdate() const { m_Table.CallMethod(m_OnFixedUpdate); }
  void onLateUpdate() const { m_Table.CallMethod(m_OnLateUpdate); }
  void onCoUpdate() const { m_Table.CallMethod(m_OnCoUpdate); }
  void onBackButtonClick() const { m_Table.CallMethod(m_OnBackButtonClick); }
  void onApplicationFocus(bool focus) const { m_Table.CallMethod(m_OnApplicationFocus, focus); }

 private:
  engine::LuaTable m_Table;
  // The method names as strings of the table's environment: most are called every frame.
  engine::LuaName m_Init;
  engine::LuaName m_OnUpdate;
  engine::LuaName m_OnFixedUpdate;
  engine::LuaName m_OnLateUpdate;
  engine::LuaName m_OnCoUpdate;
  engine::LuaName m_OnBackButtonClick;
  engine::LuaName m_OnApplicationFocus;
};

class IConfigManager {
 public:
  IConfigManager() = default;
  explicit IConfigManager(engine::LuaTable table) : m_Table(std::move(table)) {}

  explicit operator bool() const { return !m_Table.isNil(); }

  std::string getLanguage(int languageID) const {
    return m_Table.CallMethod<std::string>("getLanguage", languageID);
  }

 private:
  engine::LuaTable m_Table;
};

}  // namespace host
