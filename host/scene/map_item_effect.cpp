/*
 * Runs a timed blend on an image's private material and reports its end to Lua. OnCreate prepares
 * the material, ShowUnlockEffect arms the timer, and Update advances the blend until the timer
 * runs out and Call fires.
 */
#include "host/scene/map_item_effect.h"

#include <fmt/format.h>

#include "engine/base/lua_ref.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"
#include "engine/ui/image.h"

namespace host {
namespace {

constexpr const char* kBlend = "_Blend";

}  // namespace

void CMapItemEffect::OnCreate() {
  engine::Image* image = sceneObject().GetComponent<engine::Image>();
  if (image == nullptr) {
    engine::log::Warning(
        fmt::format("CMapItemEffect on '{}': the object has no image to drive", name()));
    // m_Mat stays null here, so SetBlend does nothing, but the timer and the callback still work.
    return;
  }
  // Copying keeps the blend from showing on other users of the source material.
  const std::shared_ptr<engine::Material>& source = image->material();
  m_Mat = source ? std::make_shared<engine::Material>(*source)
                 : std::make_shared<engine::Material>("CMapItemEffect");
  image->setMaterial(m_Mat);
  m_Mat->SetVector("_OffsetCenter", engine::Vector4(centerOffsetX, centerOffsetY, 0, 0));
}

void CMapItemEffect::ShowUnlockEffect(float duration, engine::LuaFunction lf, engine::LuaTable lt) {
  m_CurBlend = 0;
  if (!lf.isNil()) {
    m_Lt = std::move(lt);
    m_LuaFunc = std::move(lf);
  }
  m_DurationTimer = duration;
  // A duration of 2 gives 0.5 per second; the test avoids dividing by zero.
  m_Speed = duration > 0 ? 1.0f / duration : 0.0f;
}

void CMapItemEffect::SetBlend(float value) {
  if (m_Mat) {
    m_Mat->SetFloat(kBlend, value);
  }
}

void CMapItemEffect::Update() {
  // Written as a negation so that a NaN timer also returns.
  if (!(m_DurationTimer > 0)) {
    return;
  }
  const float dt = static_cast<float>(engine::Time::deltaTime());
  m_DurationTimer -= dt;
  // Not clamped: duration 1 with frames of 0.375 s ends at 1.125.
  m_CurBlend += m_Speed * dt;
  SetBlend(m_CurBlend);
  if (m_DurationTimer <= 0) {
    Call();
  }
}

void CMapItemEffect::Call() {
  if (m_LuaFunc.isNil()) {
    return;
  }
  // A script error is logged here and does not leave Update.
  try {
    engine::SceneObject* go = &sceneObject();
    if (m_Lt) {
      m_LuaFunc.Call<void>(m_Lt, go);
    } else {
      m_LuaFunc.Call<void>(go);
    }
  } catch (...) {
    engine::log::CurrentException(fmt::format("CMapItemEffect on '{}'", name()));
  }
}

void CMapItemEffect::Reflect(engine::Reflector& r) {
  r.Field("centerOffsetX", centerOffsetX);
  r.Field("centerOffsetY", centerOffsetY);
}

}  // namespace host
