#include "engine/lua/detail/env_state.h"

#include <new>

#include "engine/lua/script_error.h"

namespace engine::lua_detail {

std::shared_ptr<EnvState> EnvState::Create() {
  std::shared_ptr<EnvState> env(new EnvState, &EnvState::Release);
  env->m_L = luaL_newstate();
  if (env->m_L == nullptr) {
    throw std::bad_alloc();
  }
  // Every thread of the state (coroutines too) starts with a copy of this pointer.
  *static_cast<EnvCore**>(lua_getextraspace(env->m_L)) = env.get();
  env->m_Usable = env->m_L;
  return env;
}

EnvState::EnvState() {
  m_Names = &m_TypeNames;
  m_Bindings.AttachNames(&m_TypeNames);
}

lua_Integer EnvState::GetterId(lua_CFunction getter) {
  auto [it, added] = m_GetterIds.emplace(getter, static_cast<lua_Integer>(m_Getters.size()));
  if (added) {
    m_Getters.push_back(getter);
  }
  return it->second;
}

void EnvState::AddKnownRecord(const TypeRecord* record) {
  m_KnownRecords[std::type_index(*record->cppType)] = record;
}

const TypeRecord* EnvState::FindRecord(const std::type_info& type) const {
  auto it = m_KnownRecords.find(std::type_index(type));
  return it == m_KnownRecords.end() ? nullptr : it->second;
}

EnvState::~EnvState() {
  Close();
}

// The shared_ptr deleter: a state that is still inside a call is freed when that call ends.
void EnvState::Release(EnvState* state) {
  if (state->calling()) {
    state->m_Released = true;
    state->m_Usable = nullptr;
    state->m_CloseRequested = true;
    state->m_Depth |= kFinishPending;
    return;
  }
  delete state;
}

void EnvState::Dispose() {
  m_Usable = nullptr;
  if (calling()) {
    m_CloseRequested = true;
    m_Depth |= kFinishPending;
    return;
  }
  Close();
  // A finaliser run by the close may have dropped the last owner; it waited for us.
  if (m_Released) {
    delete this;
  }
}

void EnvState::Close() {
  if (m_L == nullptr) {
    return;
  }
  lua_State* L = m_L;
  // References released by finalisers during lua_close see a disposed environment and leave
  // the registry alone.
  m_Usable = nullptr;
  m_Depth = 1;  // nothing may free this state from inside a finaliser
  lua_close(L);
  m_Depth = 0;
  m_L = nullptr;
}

OverloadSet& EnvState::Overloads(const std::string& key) {
  auto& slot = m_Overloads[key];
  if (slot == nullptr) {
    slot = std::make_unique<OverloadSet>();
    m_OverloadSets.insert(slot.get());
  }
  return *slot;
}

ModuleLoader* EnvState::AddLoader(ModuleLoader loader) {
  m_Loaders.push_back(std::make_unique<ModuleLoader>(std::move(loader)));
  return m_Loaders.back().get();
}

bool EnvState::OwnsLoader(const ModuleLoader* loader) const noexcept {
  for (const auto& owned : m_Loaders) {
    if (owned.get() == loader) {
      return true;
    }
  }
  return false;
}

void CallScope::ThrowDisposed() {
  throw ScriptError("Lua environment has been disposed");
}

void EnvCore::FinishDeferred() {
  static_cast<EnvState*>(this)->FinishDeferred();
}

void EnvState::FinishDeferred() {
  m_Depth &= ~kFinishPending;
  if (m_CloseRequested) {
    m_CloseRequested = false;
    Close();
  }
  if (m_Released) {
    delete this;
  }
}

}  // namespace engine::lua_detail
