// CDelayCallBack: calls a Lua function once, a number of seconds of game time later, on behalf
// of the scene object it sits on. AddDelayCallBack puts it on the object (or reuses the one
// there) and replaces whatever was pending; its per-frame step counts down and makes the call.
// The countdown runs only while the object is active, and a destroyed object never calls.
#pragma once

#include <string>

#include "engine/base/component.h"
#include "engine/base/scene_object.h"
#include "engine/lua/ref.h"

namespace host {

class CDelayCallBack : public engine::Component {
 public:
  // When the delay has run out: lf(lt, assetName, go), or lf(assetName, go) when lt is nil.
  // A delay of 0 or less makes nothing pending.
  static void AddDelayCallBack(engine::SceneObject& go, float delay, std::string assetName,
                               engine::LuaFunction lf, engine::LuaTable lt);

  void Update() override;

  // Seconds left; pending while above 0.
  float delayTimer() const { return m_DelayTimer; }
  bool isPending() const { return m_DelayTimer > 0; }

 private:
  void Call();

  engine::LuaTable m_Lt;
  engine::LuaFunction m_LuaFunc;
  float m_DelayTimer = 0;
  std::string m_AssetName;
};

void RegisterServicesComponents();

}  // namespace host
