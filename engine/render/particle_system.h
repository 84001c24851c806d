// ParticleSystem: a component that emits particles (at a rate over time and in bursts), moves
// them (start speed along the shape's direction, gravity) and lets them age (colour and size
// over lifetime) until their lifetime runs out. Every frame the particle pass advances each
// playing system by the frame's game time (or unscaled time when main().useUnscaledTime),
// times main().simulationSpeed. Simulate(t) advances a system by a given time at once and
// pauses it, so that an owner that steps it itself (the UI particle graphic) is the only one
// that does.
//
// A system started from rest draws its random values from its seed (randomSeed, or one handed
// out per run when useAutoRandomSeed), so the same seed and the same steps give the same
// particles. Particles live in the system's local space or in world space
// (main().simulationSpace); GetParticles copies the live ones into a buffer.
//
// ParticleSystemRenderer: how the particles are drawn — billboard quads or quads stretched
// along the motion (lengthScale, velocityScale) — with the renderer's material.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector3.h"
#include "engine/render/particle_modules.h"
#include "engine/render/renderer.h"

namespace engine {

// One live particle. Positions and velocities are in the system's space (local or world).
struct Particle {
  Vector3 position;
  Vector3 velocity;
  float rotation = 0.0f;  // degrees, about the view axis
  float startSize = 1.0f;
  float size = 1.0f;  // the current size (start size × size over lifetime)
  Color startColor = Color::White();
  Color color = Color::White();  // the current colour (start colour × colour over lifetime)
  float startLifetime = 1.0f;
  float remainingLifetime = 1.0f;
  std::uint32_t randomSeed = 0;

  // 0 when born, 1 when it dies.
  float normalizedAge() const {
    return startLifetime > 0.0f ? 1.0f - remainingLifetime / startLifetime : 1.0f;
  }
};

class ParticleSystemRenderer : public Renderer {
 public:
  ParticleRenderMode renderMode() const { return m_RenderMode; }
  void setRenderMode(ParticleRenderMode mode) { m_RenderMode = mode; }
  // Stretched mode: how many particle sizes long a quad is.
  float lengthScale() const { return m_LengthScale; }
  void setLengthScale(float scale) { m_LengthScale = scale; }
  // Stretched mode: extra length per unit of speed.
  float velocityScale() const { return m_VelocityScale; }
  void setVelocityScale(float scale) { m_VelocityScale = scale; }
  void Reflect(Reflector& r) override;

 private:
  ParticleRenderMode m_RenderMode = ParticleRenderMode::Billboard;
  float m_LengthScale = 2.0f;
  float m_VelocityScale = 0.0f;
};

class ParticleSystem : public Component {
 public:
  ParticleMainModule& main() { return m_Main; }
  const ParticleMainModule& main() const { return m_Main; }
  ParticleEmissionModule& emission() { return m_Emission; }
  ParticleShapeModule& shape() { return m_Shape; }
  ParticleColorOverLifetimeModule& colorOverLifetime() { return m_ColorOverLifetime; }
  ParticleSizeOverLifetimeModule& sizeOverLifetime() { return m_SizeOverLifetime; }
  ParticleTextureSheetAnimationModule& textureSheetAnimation() { return m_TextureSheet; }
  const ParticleTextureSheetAnimationModule& textureSheetAnimation() const {
    return m_TextureSheet;
  }

  // The maximum count in force: main().maxParticles within 0..kMaxParticlesLimit.
  int maxParticles() const;
  // Sets main().maxParticles; a value outside 0..kMaxParticlesLimit is cut into it with a
  // warning line, and 0 warns that the system emits nothing. Live particles beyond the new
  // maximum go.
  void setMaxParticles(int count);

  std::uint32_t randomSeed() const { return m_RandomSeed; }
  // Also turns useAutoRandomSeed off: a seed given is a seed meant.
  void setRandomSeed(std::uint32_t seed);
  bool useAutoRandomSeed() const { return m_AutoRandomSeed; }
  void setUseAutoRandomSeed(bool v) { m_AutoRandomSeed = v; }

  // ---- playback ----
  // Resumes a paused system and starts emitting (from the start of a cycle) if it is not.
  void Play();
  // Stops emitting; the live particles play out unless `clear`.
  void Stop(bool clear = false);
  void Pause();
  // Removes every live particle.
  void Clear();
  // Emits `count` particles now (as many as there is room for).
  void Emit(int count);
  // Advances by `seconds` of simulation at once and leaves the system paused. With `restart`
  // it starts over first (no particles, time 0, the seed again, emitting); with
  // `withChildren` the particle systems on the objects below follow.
  void Simulate(float seconds, bool withChildren = true, bool restart = true);

  bool isPlaying() const { return m_Playing && !m_Paused; }
  bool isEmitting() const { return m_Playing; }
  bool isPaused() const { return m_Paused; }
  bool isStopped() const { return !m_Playing && !m_Paused && m_Particles.empty(); }
  // Seconds into the current cycle.
  float time() const { return m_Time; }
  int particleCount() const { return static_cast<int>(m_Particles.size()); }
  std::span<const Particle> particles() const { return m_Particles; }
  // Copies the live particles into `out` (as many as fit); returns how many it copied.
  int GetParticles(std::span<Particle> out) const;

  // The texture-sheet frame a particle shows now: frameOverTime of its age repeated
  // cycleCount times, as a frame of the whole sheet or of row rowIndex; 0 when the animation
  // is off.
  int TextureSheetFrame(const Particle& p) const;

  // The frame's pass over every enabled system (installed on first enable).
  static void AdvanceAll();

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void Reflect(Reflector& r) override;

 private:
  struct BurstState {
    int fired = 0;  // firings of the burst in the current cycle
  };

  void Restart();
  void Step(float dt);
  void AgeParticles(float dt, Vector3 gravity);
  void EmitOverSpan(float cycleStart, float span, float ageAtSpanEnd, Vector3 gravity);
  // Emits one particle that has already lived `age` seconds; false when there is no room.
  bool EmitOne(float age, Vector3 gravity);
  void RefreshCurrent(Particle& p) const;
  Vector3 Gravity() const;
  void WarnAboutMaximum() const;

  ParticleMainModule m_Main;
  ParticleEmissionModule m_Emission;
  ParticleShapeModule m_Shape;
  ParticleColorOverLifetimeModule m_ColorOverLifetime;
  ParticleSizeOverLifetimeModule m_SizeOverLifetime;
  ParticleTextureSheetAnimationModule m_TextureSheet;
  std::uint32_t m_RandomSeed = 0;
  bool m_AutoRandomSeed = true;

  std::vector<Particle> m_Particles;
  std::vector<BurstState> m_Bursts;
  ParticleRandom m_Random;
  float m_Time = 0.0f;
  double m_EmitAccumulator = 0.0;
  int m_EmitBudget = 0;  // emission attempts left in this step
  bool m_Playing = false;
  bool m_Paused = false;
  std::int64_t m_SimulatedFrame = -1;  // the frame of the last Simulate
  std::size_t m_RegistryIndex = 0;
};

}  // namespace engine
