// Lua bindings of the particle system, in the global table `engine`: engine.ParticleSystem
// (playback, the main settings as flat properties — a start value set as a number is a
// constant, SetStartLifetime(min, max) and its kin give a random range — emission rate and
// bursts, the texture sheet, the live particle count), engine.ParticleSystemRenderer, and the
// enums engine.ParticleSystemSimulationSpace, engine.ParticleSystemScalingMode,
// engine.ParticleSystemRenderMode, engine.ParticleSystemShapeType and
// engine.ParticleSystemAnimationType. BindRender calls it.
#pragma once

namespace engine {

class LuaEnv;

void BindParticleSystems(LuaEnv& env);

}  // namespace engine
