/*
 * Flattens the particle system's nested modules into properties and methods that scripts use on
 * the component itself. Small free functions and templates adapt module fields to the plain
 * function pointers the binding builder takes as template arguments, and BindParticleSystems
 * registers them. The adapters keep no state: they work directly on the modules of the system they
 * are given.
 */
#include "engine/render/lua_particles.h"

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "engine/render/particle_system.h"

namespace engine {
namespace {

// This and the two functions below give the modules one common shape, a free function from system
// to module, so that Get and Set can take any of them as a template argument. They return
// references; with a copy, Set would change a temporary and the system would never see it.
ParticleMainModule& MainOf(ParticleSystem& ps) {
  return ps.main();
}
ParticleEmissionModule& EmissionOf(ParticleSystem& ps) {
  return ps.emission();
}
ParticleTextureSheetAnimationModule& SheetOf(ParticleSystem& ps) {
  return ps.textureSheetAnimation();
}

// Flat accessors over the modules: scripts set a setting on the system itself.
template <auto Module, auto Member>
auto Get(ParticleSystem& ps) {
  // The plain auto return type yields a copy, so changing a returned value does not touch the
  // module; a script has to assign the property again.
  return Module(ps).*Member;
}
// V is spelled out at each binding, because taking the function's address there gives the compiler
// no argument to deduce it from. The value is stored as it comes, with no range check.
template <auto Module, auto Member, class V>
void Set(ParticleSystem& ps, V v) {
  Module(ps).*Member = v;
}

// Start values: read as the lower end, written as a constant.
template <auto Member>
float RangeMin(ParticleSystem& ps) {
  // Reading loses the upper end: after SetStartLifetime(2, 5) the property reads 2, and assigning
  // that 2 back turns the range into a constant 2.
  return (ps.main().*Member).min;
}
template <auto Member>
void SetConstant(ParticleSystem& ps, float v) {
  ps.main().*Member = ParticleRange::Constant(v);
}
template <auto Member>
void SetRange(ParticleSystem& ps, float min, float max) {
  // Stores both ends as given, without ordering them, so the caller passes the lower one first.
  ps.main().*Member = ParticleRange{min, max};
}

// Colours follow the same rule as the numeric start values: the property reads the min colour and
// writes a constant.
Color StartColor(ParticleSystem& ps) {
  return ps.main().startColor.min;
}
void SetStartColor(ParticleSystem& ps, Color c) {
  ps.main().startColor = ColorRange::Constant(c);
}
void SetStartColorRange(ParticleSystem& ps, Color min, Color max) {
  ps.main().startColor = ColorRange{min, max};
}

// Serves the script call without arguments, passing false for clear. A wrapper is needed because a
// function pointer carries no default arguments.
void StopEmitting(ParticleSystem& ps) {
  ps.Stop(false);
}
// Leaves everything but the time to Simulate's own defaults; SimulateWith is the form that sets
// them explicitly.
void SimulateDefault(ParticleSystem& ps, float t) {
  ps.Simulate(t);
}
void SimulateWith(ParticleSystem& ps, float t, bool withChildren, bool restart) {
  ps.Simulate(t, withChildren, restart);
}
// Appends without looking for an existing burst at the same time, so repeated calls add up until
// ClearBursts. The braces fill the burst's fields by position, so this order has to match their
// declaration.
void AddBurst(ParticleSystem& ps, float time, int count, int cycles, float interval) {
  ps.emission().bursts.push_back({time, count, cycles, interval});
}
void ClearBursts(ParticleSystem& ps) {
  ps.emission().bursts.clear();
}
int BurstCount(ParticleSystem& ps) {
  return static_cast<int>(ps.emission().bursts.size());
}
// Sets the grid only. The sheet animation is switched on separately, through
// textureSheetAnimationEnabled.
void SetTiles(ParticleSystem& ps, int x, int y) {
  ps.textureSheetAnimation().numTilesX = x;
  ps.textureSheetAnimation().numTilesY = y;
}

using PS = ParticleSystem;
using Main = ParticleMainModule;
using Emission = ParticleEmissionModule;
using Sheet = ParticleTextureSheetAnimationModule;

}  // namespace

// The strings here are the names scripts use, so renaming one breaks the scripts that rely on it,
// while a C++ member can be renamed freely as long as its pointer is updated here.
void BindParticleSystems(LuaEnv& env) {
  BindEnumNames<ParticleSimulationSpace>(env, "engine", "ParticleSystemSimulationSpace");
  BindEnumNames<ParticleScalingMode>(env, "engine", "ParticleSystemScalingMode");
  BindEnumNames<ParticleRenderMode>(env, "engine", "ParticleSystemRenderMode");
  BindEnumNames<ParticleShapeType>(env, "engine", "ParticleSystemShapeType");
  // The script name differs from the C++ type here, keeping the ParticleSystem prefix of the other
  // enums.
  BindEnumNames<TextureSheetAnimationType>(env, "engine", "ParticleSystemAnimationType");

  // Stop and Simulate are each registered twice under one name, with different parameter lists. A
  // property given a single accessor, such as time or burstCount, has no setter. maxParticles and
  // the two seed properties go through the component's own setters, whereas the Get and Set pairs
  // write straight into module fields. Ranges are written through methods such as SetStartSpeed,
  // since a property assignment carries just one value.
  ObjectClass<ParticleSystem, Component>(env, "ParticleSystem")
      .Method<&PS::Play>("Play")
      .Method<&StopEmitting>("Stop")
      .Method<&PS::Stop>("Stop", {"clear"})
      .Method<&PS::Pause>("Pause")
      .Method<&PS::Clear>("Clear")
      .Method<&PS::Emit>("Emit", {"count"})
      .Method<&SimulateDefault>("Simulate", {"t"})
      .Method<&SimulateWith>("Simulate", {"t", "withChildren", "restart"})
      .Property<&PS::isPlaying>("isPlaying")
      .Property<&PS::isEmitting>("isEmitting")
      .Property<&PS::isPaused>("isPaused")
      .Property<&PS::isStopped>("isStopped")
      .Property<&PS::time>("time")
      .Property<&PS::particleCount>("particleCount")
      .Property<&PS::maxParticles, &PS::setMaxParticles>("maxParticles")
      .Property<&PS::randomSeed, &PS::setRandomSeed>("randomSeed")
      .Property<&PS::useAutoRandomSeed, &PS::setUseAutoRandomSeed>("useAutoRandomSeed")
      .Property<&Get<&MainOf, &Main::duration>, &Set<&MainOf, &Main::duration, float>>("duration")
      .Property<&Get<&MainOf, &Main::loop>, &Set<&MainOf, &Main::loop, bool>>("loop")
      .Property<&RangeMin<&Main::startLifetime>, &SetConstant<&Main::startLifetime>>(
          "startLifetime")
      .Property<&RangeMin<&Main::startSpeed>, &SetConstant<&Main::startSpeed>>("startSpeed")
      .Property<&RangeMin<&Main::startSize>, &SetConstant<&Main::startSize>>("startSize")
      .Property<&RangeMin<&Main::startRotation>, &SetConstant<&Main::startRotation>>(
          "startRotation")
      .Property<&StartColor, &SetStartColor>("startColor")
      .Method<&SetRange<&Main::startLifetime>>("SetStartLifetime", {"min", "max"})
      .Method<&SetRange<&Main::startSpeed>>("SetStartSpeed", {"min", "max"})
      .Method<&SetRange<&Main::startSize>>("SetStartSize", {"min", "max"})
      .Method<&SetRange<&Main::startRotation>>("SetStartRotation", {"min", "max"})
      .Method<&SetStartColorRange>("SetStartColor", {"min", "max"})
      .Property<&Get<&MainOf, &Main::gravityModifier>,
                &Set<&MainOf, &Main::gravityModifier, float>>("gravityModifier")
      .Property<&Get<&MainOf, &Main::simulationSpace>,
                &Set<&MainOf, &Main::simulationSpace, ParticleSimulationSpace>>("simulationSpace")
      .Property<&Get<&MainOf, &Main::scalingMode>,
                &Set<&MainOf, &Main::scalingMode, ParticleScalingMode>>("scalingMode")
      .Property<&Get<&MainOf, &Main::simulationSpeed>,
                &Set<&MainOf, &Main::simulationSpeed, float>>("simulationSpeed")
      .Property<&Get<&MainOf, &Main::useUnscaledTime>, &Set<&MainOf, &Main::useUnscaledTime, bool>>(
          "useUnscaledTime")
      .Property<&Get<&MainOf, &Main::playOnAwake>, &Set<&MainOf, &Main::playOnAwake, bool>>(
          "playOnAwake")
      .Property<&Get<&EmissionOf, &Emission::enabled>, &Set<&EmissionOf, &Emission::enabled, bool>>(
          "emissionEnabled")
      .Property<&Get<&EmissionOf, &Emission::rateOverTime>,
                &Set<&EmissionOf, &Emission::rateOverTime, float>>("emissionRate")
      .Method<&AddBurst>("AddBurst", {"time", "count", "cycles", "interval"})
      .Method<&ClearBursts>("ClearBursts")
      .Property<&BurstCount>("burstCount")
      .Property<&Get<&SheetOf, &Sheet::enabled>, &Set<&SheetOf, &Sheet::enabled, bool>>(
          "textureSheetAnimationEnabled")
      .Method<&SetTiles>("SetTextureSheetTiles", {"tilesX", "tilesY"})
      .Property<&Get<&SheetOf, &Sheet::cycleCount>, &Set<&SheetOf, &Sheet::cycleCount, float>>(
          "textureSheetCycleCount");

  // The renderer is a component class of its own, so its settings are bound to its own accessors
  // and are not reachable as properties of ParticleSystem.
  ObjectClass<ParticleSystemRenderer, Renderer>(env, "ParticleSystemRenderer")
      .Property<&ParticleSystemRenderer::renderMode, &ParticleSystemRenderer::setRenderMode>(
          "renderMode")
      .Property<&ParticleSystemRenderer::lengthScale, &ParticleSystemRenderer::setLengthScale>(
          "lengthScale")
      .Property<&ParticleSystemRenderer::velocityScale, &ParticleSystemRenderer::setVelocityScale>(
          "velocityScale");
}

}  // namespace engine
