/*
 * Controls the life of a particle system: playing, pausing, seeding, manual emission and
 * simulation, and the frame pass that drives them. Enabled systems sit in a per-context registry,
 * and AdvanceAll, hooked after the update phase, steps those that are unpaused and still playing
 * or holding particles. Ageing and emission happen in Step and EmitOne, which work on the clock,
 * burst states and random stream that Restart resets. Stopping ends emission only, so live
 * particles age out unless they are cleared.
 */
#include "engine/render/particle_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/log/log.h"
#include "engine/loop/runtime.h"
#include "engine/loop/time.h"
#include "engine/render/particle_sheet_sampler.h"

namespace engine {
namespace {

// Per engine context: the enabled systems the frame's pass steps, and the seeds handed to
// systems that ask for one of their own (a counter, so runs repeat).
struct ParticleSystems {
  std::vector<ParticleSystem*> items;
  std::uint32_t nextAutoSeed = 1;
};

ParticleSystems& Registry() {
  return CurrentState<ParticleSystems>();
}

}  // namespace

void ParticleSystemRenderer::Reflect(Reflector& r) {
  Renderer::Reflect(r);
  r.Field("renderMode", m_RenderMode);
  r.Field("lengthScale", m_LengthScale);
  r.Field("velocityScale", m_VelocityScale);
}

// Clamped on every read, because loading writes the field without going through the setter.
int ParticleSystem::maxParticles() const {
  return std::clamp(m_Main.maxParticles, 0, ParticleMainModule::kMaxParticlesLimit);
}

void ParticleSystem::setMaxParticles(int count) {
  m_Main.maxParticles = count;
  // The raw count is stored first so that the warning can report it: 250000 is logged as asked,
  // then stored as 100000.
  WarnAboutMaximum();
  m_Main.maxParticles = maxParticles();
  if (m_Particles.size() > static_cast<std::size_t>(m_Main.maxParticles)) {
    // New particles are appended, so shrinking drops the latest ones.
    m_Particles.resize(static_cast<std::size_t>(m_Main.maxParticles));
  }
}

void ParticleSystem::WarnAboutMaximum() const {
  const int count = m_Main.maxParticles;
  if (count <= 0) {
    log::Warning(
        fmt::format("ParticleSystem \"{}\": maxParticles {} emits nothing", name(), count));
  } else if (count > ParticleMainModule::kMaxParticlesLimit) {
    log::Warning(fmt::format("ParticleSystem \"{}\": maxParticles {} is cut to {}", name(), count,
                             ParticleMainModule::kMaxParticlesLimit));
  }
}

void ParticleSystem::setRandomSeed(std::uint32_t seed) {
  m_RandomSeed = seed;
  m_AutoRandomSeed = false;
}

void ParticleSystem::Restart() {
  m_Particles.clear();
  m_Time = 0.0f;
  m_EmitAccumulator = 0.0;
  m_Bursts.assign(m_Emission.bursts.size(), BurstState{});
  // An automatic seed is taken anew on each restart, while a fixed seed replays the same random
  // sequence.
  if (m_AutoRandomSeed) {
    m_RandomSeed = Registry().nextAutoSeed++;
  }
  m_Random.Seed(m_RandomSeed);
  m_Playing = true;
  m_Paused = false;
}

void ParticleSystem::Play() {
  m_Paused = false;
  // A paused system that is still playing just resumes, with its clock and particles untouched.
  if (m_Playing) {
    return;
  }
  if (m_Particles.empty()) {
    Restart();
    return;
  }
  // Particles of an earlier play are still out: a new cycle starts among them.
  m_Time = 0.0f;
  // The random stream is not reseeded here, unlike in Restart.
  m_EmitAccumulator = 0.0;
  m_Bursts.assign(m_Emission.bursts.size(), BurstState{});
  m_Playing = true;
}

void ParticleSystem::Stop(bool clear) {
  m_Playing = false;
  m_Paused = false;
  if (clear) {
    Clear();
  }
}

void ParticleSystem::Pause() {
  m_Paused = true;
}

void ParticleSystem::Clear() {
  m_Particles.clear();
}

void ParticleSystem::Emit(int count) {
  const Vector3 gravity = Gravity();
  // The budget counts attempts, so a particle whose drawn lifetime is zero still uses one up. A
  // full system ends the loop early.
  m_EmitBudget = std::max(count, 0);
  for (int i = 0; i < count && EmitOne(0.0f, gravity); ++i) {
  }
}

void ParticleSystem::Simulate(float seconds, bool withChildren, bool restart) {
  if (restart) {
    Restart();
  }
  // Speed scales the time: 2 seconds at simulationSpeed 0.5 advance the system by 1 second.
  Step(seconds * m_Main.simulationSpeed);
  m_Paused = true;
  // Keeps AdvanceAll from stepping the system again this frame, even if Play lifts the pause
  // before the pass runs.
  m_SimulatedFrame = Time::frameCount();
  if (withChildren) {
    for (const auto& child : sceneObject().children()) {
      for (ParticleSystem* ps : child->GetComponentsInChildren<ParticleSystem>(true)) {
        // The search already covers deeper descendants, so the flag is false to keep them from
        // being simulated twice.
        ps->Simulate(seconds, false, restart);
      }
    }
  }
}

int ParticleSystem::GetParticles(std::span<Particle> out) const {
  // A short buffer receives the oldest particles first, and the return value tells how many
  // entries were written.
  const std::size_t n = std::min(out.size(), m_Particles.size());
  std::copy_n(m_Particles.begin(), n, out.begin());
  return static_cast<int>(n);
}

int ParticleSystem::TextureSheetFrame(const Particle& p) const {
  return ParticleSheetSampler(m_TextureSheet).Frame(p.normalizedAge());
}

void ParticleSystem::AdvanceAll() {
  const std::int64_t frame = Time::frameCount();
  // Index loop: a system may be enabled or disabled by what another one's step does.
  auto& items = Registry().items;
  for (std::size_t i = 0; i < items.size(); ++i) {
    ParticleSystem* ps = items[i];
    if (ps->m_Paused || ps->m_SimulatedFrame == frame ||
        (!ps->m_Playing && ps->m_Particles.empty())) {
      continue;
    }
    const double dt = ps->m_Main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    ps->Step(static_cast<float>(dt) * ps->m_Main.simulationSpeed);
  }
}

void ParticleSystem::OnCreate() {
  // Catches out-of-range counts that came from loaded data; values within the limits pass without
  // a warning.
  if (m_Main.maxParticles <= 0 || m_Main.maxParticles > ParticleMainModule::kMaxParticlesLimit) {
    setMaxParticles(m_Main.maxParticles);
  }
}

void ParticleSystem::OnEnable() {
  Runtime::EnsureHook(FramePhase::AfterUpdate, &ParticleSystem::AdvanceAll);
  auto& items = Registry().items;
  // Remembers the slot so that OnDisable can remove the system without a search.
  m_RegistryIndex = items.size();
  items.push_back(this);
  if (m_Main.playOnAwake && isStopped()) {
    Play();
  }
}

void ParticleSystem::OnDisable() {
  auto& items = Registry().items;
  // The index may be stale if the system is not registered, so the slot must also hold this very
  // system.
  if (m_RegistryIndex < items.size() && items[m_RegistryIndex] == this) {
    // The last system fills the gap and learns its new index: removing slot 0 of three moves slot
    // 2 to 0. Registry order is therefore not kept.
    items[m_RegistryIndex] = items.back();
    items[m_RegistryIndex]->m_RegistryIndex = m_RegistryIndex;
    items.pop_back();
  }
}

void ParticleSystem::Reflect(Reflector& r) {
  r.Field("main", m_Main);
  r.Field("emission", m_Emission);
  r.Field("shape", m_Shape);
  r.Field("colorOverLifetime", m_ColorOverLifetime);
  r.Field("sizeOverLifetime", m_SizeOverLifetime);
  r.Field("textureSheetAnimation", m_TextureSheet);
  // A seed given turns the automatic one off, unless useAutoRandomSeed (read after it) says
  // otherwise.
  r.Property(
      "randomSeed", [this] { return m_RandomSeed; },
      [this](std::uint32_t seed) { setRandomSeed(seed); });
  r.Field("useAutoRandomSeed", m_AutoRandomSeed);
}

}  // namespace engine
