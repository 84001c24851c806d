// The particle system's step: ageing and moving the live particles, the emission over the
// step (rate and bursts, cycle by cycle), and where new particles start.
#include <algorithm>
#include <cmath>

#include "engine/base/transform.h"
#include "engine/math/mathf.h"
#include "engine/render/particle_system.h"

namespace engine {
namespace {

// More cycles than this in one step are skipped without emitting (a huge step on a short
// looping system would otherwise loop for ever); their particles would mostly be dead by the
// end of the step anyway.
constexpr int kMaxCyclesPerStep = 10000;
constexpr float kGravity = 9.81f;
// The shortest time between the firings of one burst.
constexpr float kMinBurstInterval = 0.01f;
// Most firings of one burst counted in a cycle (the count is kept in an int).
constexpr double kMaxFirings = 1e9;
// Most particles one step tries to make beyond the maximum count: draws that die at birth
// (random lifetimes shorter than their age) end there, so a step stays bounded.
constexpr int kExtraEmitAttempts = 4096;

struct ShapePoint {
  Vector3 position;
  Vector3 direction;
};

// A point and an outward direction on the shape, in the shape's own space.
ShapePoint ShapeStart(const ParticleShapeModule& shape, ParticleRandom& random) {
  if (!shape.enabled) {
    return {{}, Vector3::Up()};
  }
  const float radius = std::isfinite(shape.radius) ? std::max(shape.radius, 0.0f) : 0.0f;
  const float phi = random.Value() * 2.0f * mathf::PI;
  const float spread = std::sqrt(random.Value());
  switch (shape.shapeType) {
    case ParticleShapeType::Sphere: {
      const float z = random.Range(-1.0f, 1.0f);
      const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
      const Vector3 d{ring * std::cos(phi), ring * std::sin(phi), z};
      return {d * (radius * std::cbrt(random.Value())), d};
    }
    case ParticleShapeType::Circle: {
      const Vector3 d{std::cos(phi), std::sin(phi), 0.0f};
      return {d * (radius * spread), d};
    }
    case ParticleShapeType::Cone:
      break;
  }
  // A cone around +y: the base disk lies in the x-z plane and a particle leans outward by the
  // cone's angle in proportion to how far from the centre it starts.
  const float angle = std::clamp(std::isfinite(shape.angle) ? shape.angle : 0.0f, 0.0f, 90.0f);
  const Vector3 outward{std::cos(phi), 0.0f, std::sin(phi)};
  const float lean = angle * mathf::Deg2Rad * (radius > 0.0f ? spread : random.Value());
  const Vector3 d = outward * std::sin(lean) + Vector3::Up() * std::cos(lean);
  return {outward * (radius * spread), d};
}

void Move(Particle& p, float dt, Vector3 gravity) {
  p.position += p.velocity * dt + gravity * (0.5f * dt * dt);
  p.velocity += gravity * dt;
  p.remainingLifetime -= dt;
}

}  // namespace

Vector3 ParticleSystem::Gravity() const {
  const Vector3 world{0.0f, -kGravity * m_Main.gravityModifier, 0.0f};
  if (m_Main.simulationSpace == ParticleSimulationSpace::World) {
    return world;
  }
  return transform().InverseTransformDirection(world);
}

void ParticleSystem::RefreshCurrent(Particle& p) const {
  const float t = p.normalizedAge();
  p.size =
      m_SizeOverLifetime.enabled ? p.startSize * m_SizeOverLifetime.size.Evaluate(t) : p.startSize;
  p.color = m_ColorOverLifetime.enabled ? p.startColor * m_ColorOverLifetime.color.Evaluate(t)
                                        : p.startColor;
}

bool ParticleSystem::EmitOne(float age, Vector3 gravity) {
  if (m_Particles.size() >= static_cast<std::size_t>(maxParticles()) || m_EmitBudget <= 0) {
    return false;
  }
  --m_EmitBudget;
  // Every value is drawn, in the same order, whether or not the particle survives its age,
  // so that the particles after it do not change.
  Particle p;
  p.randomSeed = m_Random.Next();
  p.startLifetime = m_Main.startLifetime.Pick(m_Random);
  const float speed = m_Main.startSpeed.Pick(m_Random);
  p.startSize = m_Main.startSize.Pick(m_Random);
  p.rotation = m_Main.startRotation.Pick(m_Random);
  p.startColor = m_Main.startColor.Pick(m_Random);
  const ShapePoint start = ShapeStart(m_Shape, m_Random);
  if (!(p.startLifetime > age) || !std::isfinite(p.startLifetime)) {
    return true;
  }
  p.remainingLifetime = p.startLifetime;
  if (m_Main.simulationSpace == ParticleSimulationSpace::World) {
    const Transform& t = transform();
    const Vector3 offset = m_Main.scalingMode == ParticleScalingMode::Local
                               ? t.rotation() * Vector3::Scale(start.position, t.localScale())
                               : t.TransformPoint(start.position) - t.position();
    p.position = t.position() + offset;
    p.velocity = t.TransformDirection(start.direction) * speed;
  } else {
    p.position = start.position;
    p.velocity = start.direction * speed;
  }
  Move(p, age, gravity);
  RefreshCurrent(p);
  m_Particles.push_back(p);
  return true;
}

void ParticleSystem::AgeParticles(float dt, Vector3 gravity) {
  for (Particle& p : m_Particles) {
    Move(p, dt, gravity);
  }
  std::erase_if(m_Particles, [](const Particle& p) { return !(p.remainingLifetime > 0.0f); });
  for (Particle& p : m_Particles) {
    RefreshCurrent(p);
  }
}

void ParticleSystem::EmitOverSpan(float cycleStart, float span, float ageAtSpanEnd,
                                  Vector3 gravity) {
  if (!m_Emission.enabled) {
    return;
  }
  // Particles that would leave earlier than this (seconds into the span) are dead by the end
  // of the step whatever lifetime they draw, so they are not made at all.
  const float longestLife = std::max(m_Main.startLifetime.min, m_Main.startLifetime.max);
  const double firstLiving = static_cast<double>(span) + ageAtSpanEnd - longestLife;

  // Rate: the k-th particle leaves when the running count crosses a whole number.
  const float rate = m_Emission.rateOverTime;
  if (rate > 0.0f && std::isfinite(rate)) {
    const double before = m_EmitAccumulator;
    const double after = before + static_cast<double>(rate) * span;
    const double whole = std::floor(after);
    m_EmitAccumulator = after - whole;
    const double first = std::max(1.0, std::ceil(before + rate * firstLiving));
    for (double k = first; k <= whole; k += 1.0) {
      const float at = static_cast<float>((k - before) / rate);  // seconds into the span
      if (!EmitOne(ageAtSpanEnd + (span - at), gravity)) {
        break;
      }
    }
  }

  // Bursts: each fires at time, time + interval, ... up to `cycles` times in a cycle.
  const double end = static_cast<double>(cycleStart) + span;
  m_Bursts.resize(m_Emission.bursts.size());
  for (std::size_t i = 0; i < m_Emission.bursts.size(); ++i) {
    const ParticleBurst& burst = m_Emission.bursts[i];
    BurstState& state = m_Bursts[i];
    if (!(burst.time < end)) {
      continue;
    }
    const double interval = std::isfinite(burst.interval)
                                ? std::max(burst.interval, kMinBurstInterval)
                                : kMinBurstInterval;
    // Firings due by the end of the span (times before `end`), and the first one whose
    // particles live to see it.
    double due = std::min(std::ceil((end - burst.time) / interval), kMaxFirings);
    if (burst.cycles > 0) {
      due = std::min(due, static_cast<double>(burst.cycles));
    }
    const double living =
        std::ceil((static_cast<double>(cycleStart) + firstLiving - burst.time) / interval);
    double k = std::max(static_cast<double>(state.fired), std::min(living, due));
    for (bool room = burst.count > 0; k < due && room; k += 1.0) {
      const double at = burst.time + k * interval;
      const float age = ageAtSpanEnd + static_cast<float>(end - at);
      for (int n = 0; n < burst.count && room; ++n) {
        room = EmitOne(age, gravity);
      }
    }
    // Firings that found no room are gone, not owed.
    state.fired = static_cast<int>(std::max(k, due));
  }
}

void ParticleSystem::Step(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) {
    return;
  }
  const Vector3 gravity = Gravity();
  AgeParticles(dt, gravity);
  if (!m_Playing) {
    return;
  }
  m_EmitBudget = maxParticles() + kExtraEmitAttempts;
  const float duration = std::isfinite(m_Main.duration)
                             ? std::max(m_Main.duration, ParticleMainModule::kMinDuration)
                             : ParticleMainModule::kMinDuration;
  float remaining = dt;
  for (int cycles = 0; remaining > 0.0f && m_Playing; ++cycles) {
    if (cycles == kMaxCyclesPerStep) {
      m_Time = std::fmod(m_Time + remaining, duration);
      break;
    }
    const float span = std::max(0.0f, std::min(remaining, duration - m_Time));
    remaining -= span;
    EmitOverSpan(m_Time, span, remaining, gravity);
    m_Time += span;
    if (m_Time >= duration) {
      if (m_Main.loop) {
        m_Time = 0.0f;
        m_Bursts.assign(m_Emission.bursts.size(), BurstState{});
      } else {
        m_Time = duration;
        m_Playing = false;
      }
    }
  }
}

}  // namespace engine
