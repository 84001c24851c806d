/*
 * Runs a one-shot countdown to a Lua call. AddDelayCallBack stores the function, its arguments and
 * the delay, Update takes off the frame time, and Call runs in the frame where the timer drops
 * from above 0 to 0 or below.
 */
#include "host/services/delay_callback.h"

#include <fmt/format.h>

#include "engine/base/component_registry.h"
#include "engine/base/lua_ref.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"

namespace host {

void CDelayCallBack::AddDelayCallBack(engine::SceneObject& go, float delay, std::string assetName,
                                      engine::LuaFunction lf, engine::LuaTable lt) {
  CDelayCallBack* component = go.GetComponent<CDelayCallBack>();
  if (component == nullptr) {
    component = &go.AddComponent<CDelayCallBack>();
  }
  component->m_Lt = std::move(lt);
  component->m_LuaFunc = std::move(lf);
  component->m_DelayTimer = delay;
  component->m_AssetName = std::move(assetName);
}

void CDelayCallBack::Update() {
  if (m_DelayTimer <= 0) {
    return;
  }
  m_DelayTimer -= static_cast<float>(engine::Time::deltaTime());
  // With 0.05 left and a frame of 0.1 the timer becomes -0.05 and the call is made; the next
  // Update returns at its first test.
  if (m_DelayTimer <= 0) {
    Call();
  }
}

void CDelayCallBack::Call() {
  // The timer is at or below 0 already, so a failing function is not called again.
  try {
    engine::SceneObject* go = &sceneObject();
    if (m_Lt) {
      m_LuaFunc.Call<void>(m_Lt, m_AssetName, go);
    } else {
      m_LuaFunc.Call<void>(m_AssetName, go);
    }
  } catch (...) {
    // The exception goes to the log instead of on to the caller of Update.
    engine::log::CurrentException(
        fmt::format("CDelayCallBack '{}' on '{}'", m_AssetName, sceneObject().name()));
  }
}

void RegisterServicesComponents() {
  MORNA_REGISTER_COMPONENT(CDelayCallBack);
}

}  // namespace host
