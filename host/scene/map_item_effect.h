// CMapItemEffect: the unlock effect of a map item's image. When created it gives the image a
// material of its own (a copy of the one it had) with "_OffsetCenter" at the effect centre;
// ShowUnlockEffect then drives that material's "_Blend" from 0 up by 1 ÷ duration per second
// and, when the duration has run out, calls the stored Lua callback with (table, object), or
// (object) when no table is stored.
#pragma once

#include <memory>

#include "engine/assets/material.h"
#include "engine/base/component.h"
#include "engine/lua/ref.h"

namespace host {

class CMapItemEffect : public engine::Component {
 public:
  // `lf` nil keeps the callback stored before. A duration of 0 or less starts nothing.
  void ShowUnlockEffect(float duration, engine::LuaFunction lf, engine::LuaTable lt);
  void SetBlend(float value);

  const std::shared_ptr<engine::Material>& material() const { return m_Mat; }
  float blend() const { return m_CurBlend; }
  bool isBlending() const { return m_DurationTimer > 0; }

  void OnCreate() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

  float centerOffsetX = 0.5f;
  float centerOffsetY = 0.5f;

 private:
  void Call();

  engine::LuaTable m_Lt;
  engine::LuaFunction m_LuaFunc;
  float m_DurationTimer = 0;
  std::shared_ptr<engine::Material> m_Mat;
  float m_CurBlend = 0;
  float m_Speed = 0;
};

}  // namespace host
