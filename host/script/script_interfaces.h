// The host interfaces that the script main module and the configuration manager implement:
// each is a Lua table whose functions carry the interface's method names, called with the
// table first. A missing function raises the script error "no such function NAME".
#pragma once

#include <string>

#include "engine/lua/ref.h"

namespace host {

class ILuaMain {
 public:
  ILuaMain() = default;
  explicit ILuaMain(engine::LuaTable table) : m_Table(std::move(table)) {}

  explicit operator bool() const { return !m_Table.isNil(); }

  void init() const { m_Table.CallMethod("init"); }
  void onUpdate() const { m_Table.CallMethod("onUpdate"); }
  void onFixedUpdate() const { m_Table.CallMethod("onFixedUpdate"); }
  void onLateUpdate() const { m_Table.CallMethod("onLateUpdate"); }
  void onCoUpdate() const { m_Table.CallMethod("onCoUpdate"); }
  void onBackButtonClick() const { m_Table.CallMethod("onBackButtonClick"); }
  void onApplicationFocus(bool focus) const { m_Table.CallMethod("onApplicationFocus", focus); }

 private:
  engine::LuaTable m_Table;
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
