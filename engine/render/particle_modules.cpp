/*
 * Lists the fields of each particle module for a Reflector, pairing a key with the member that
 * holds the value, so the same list describes the module to whatever reflector visits it. The keys
 * are the names used in scene files: renaming one cuts existing scenes off from that setting.
 */
#include "engine/render/particle_modules.h"

namespace engine {

// No range is checked here; the simulation limits duration and maxParticles when it uses them.
void ParticleMainModule::Reflect(Reflector& r) {
  r.Field("duration", duration);
  r.Field("loop", loop);
  r.Field("startLifetime", startLifetime);
  r.Field("startSpeed", startSpeed);
  r.Field("startSize", startSize);
  r.Field("startRotation", startRotation);
  r.Field("startColor", startColor);
  r.Field("gravityModifier", gravityModifier);
  r.Field("simulationSpace", simulationSpace);
  r.Field("scalingMode", scalingMode);
  r.Field("simulationSpeed", simulationSpeed);
  r.Field("useUnscaledTime", useUnscaledTime);
  r.Field("playOnAwake", playOnAwake);
  r.Field("maxParticles", maxParticles);
}

void ParticleEmissionModule::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("rateOverTime", rateOverTime);
  r.Field("bursts", bursts);
}

void ParticleShapeModule::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("shapeType", shapeType);
  r.Field("angle", angle);
  r.Field("radius", radius);
}

void ParticleColorOverLifetimeModule::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("color", color);
}

void ParticleSizeOverLifetimeModule::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("size", size);
}

// ParticleSheetSampler limits these values on use: with 4 by 4 tiles, rowIndex 9 becomes row 3,
// starting at frame 12.
void ParticleTextureSheetAnimationModule::Reflect(Reflector& r) {
  r.Field("enabled", enabled);
  r.Field("numTilesX", numTilesX);
  r.Field("numTilesY", numTilesY);
  r.Field("animation", animation);
  r.Field("rowIndex", rowIndex);
  r.Field("cycleCount", cycleCount);
  r.Field("frameOverTime", frameOverTime);
}

}  // namespace engine
