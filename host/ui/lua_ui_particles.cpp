/*
 * Gives Lua scripts access to the UI particle component. The four small functions adapt its
 * texture and sprite accessors into plain getter and setter pairs that pass shared pointers, and
 * the bind function hands those pairs, along with direct member pointers, to the class builder.
 */
#include "host/ui/lua_ui_particles.h"

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "host/ui/ui_particle_system.h"

namespace host {
namespace {

std::shared_ptr<engine::Texture> TextureOf(const CUIParticleSystem& c) {
  return c.particleTexture();
}
void SetTextureOf(CUIParticleSystem& c, std::shared_ptr<engine::Texture> t) {
  c.setParticleTexture(std::move(t));
}
std::shared_ptr<engine::Sprite> SpriteOf(const CUIParticleSystem& c) {
  return c.particleSprite();
}
void SetSpriteOf(CUIParticleSystem& c, std::shared_ptr<engine::Sprite> s) {
  c.setParticleSprite(std::move(s));
}

}  // namespace

void BindUiParticles(engine::LuaEnv& env) {
  // particleSystem and uvRect are bound with a getter alone, so this binding gives them no setter.
  engine::ObjectClass<CUIParticleSystem, engine::Graphic>(env, "", "CUIParticleSystem")
      .Property<&TextureOf, &SetTextureOf>("particleTexture")
      .Property<&SpriteOf, &SetSpriteOf>("particleSprite")
      .Property<&CUIParticleSystem::particleSystem>("particleSystem")
      .Property<&CUIParticleSystem::uvRect>("uvRect")
      .Method<&CUIParticleSystem::Initialize>("Initialize");
}

}  // namespace host
