// Lua binding of CUIParticleSystem (a global class; its objects are engine.Graphic ones):
// particleTexture, particleSprite, particleSystem, uvRect and Initialize().
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindUiParticles(engine::LuaEnv& env);

}  // namespace host
