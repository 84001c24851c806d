// The settings of a particle system, grouped as the system's modules: main (start values,
// duration, space, scaling, the maximum count), emission (rate and bursts), shape (where and
// which way particles start), colour and size over lifetime, and the texture-sheet animation.
// Each is a record in scene files ("main": {...}, "emission": {...}).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/reflector.h"
#include "engine/render/particle_values.h"

namespace engine {

// Local: particles live in the system's own space and move with it. World: they are left
// where they were emitted when the system moves.
enum class ParticleSimulationSpace { Local, World };
// Which scale of the transform applies: Hierarchy the whole (lossy) scale, Local the
// object's own scale, Shape the scale applies to the emission shape only.
enum class ParticleScalingMode { Hierarchy, Local, Shape };
enum class ParticleShapeType { Cone, Sphere, Circle };
enum class TextureSheetAnimationType { WholeSheet, SingleRow };
enum class ParticleRenderMode { Billboard, Stretch };

struct ParticleMainModule {
  // Most particles one system holds, and the largest count a setting may ask for (a bigger
  // one is cut to it with a warning: the read-out buffers are this long).
  static constexpr int kMaxParticlesLimit = 100000;
  // The shortest cycle; a shorter duration is taken as this, so one step never runs an
  // unbounded number of cycles.
  static constexpr float kMinDuration = 0.05f;

  float duration = 5.0f;
  bool loop = true;
  ParticleRange startLifetime = ParticleRange::Constant(5.0f);
  ParticleRange startSpeed = ParticleRange::Constant(5.0f);
  ParticleRange startSize = ParticleRange::Constant(1.0f);
  ParticleRange startRotation = ParticleRange::Constant(0.0f);  // degrees
  ColorRange startColor;
  float gravityModifier = 0.0f;
  ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
  ParticleScalingMode scalingMode = ParticleScalingMode::Local;
  float simulationSpeed = 1.0f;
  // Advance by the frame's unscaled time, so the effect runs on while the game is paused.
  bool useUnscaledTime = false;
  bool playOnAwake = true;
  int maxParticles = 1000;

  void Reflect(Reflector& r);
};

struct ParticleEmissionModule {
  bool enabled = true;
  float rateOverTime = 10.0f;  // particles per second
  std::vector<ParticleBurst> bursts;

  void Reflect(Reflector& r);
};

// Particles start at a point of the shape, in the system's space, moving outward: a cone
// opens around the local +y axis (angle in degrees, from radius), a circle lies in the x-y
// plane, a sphere goes every way. Disabled: they start at the origin moving along +y.
struct ParticleShapeModule {
  bool enabled = true;
  ParticleShapeType shapeType = ParticleShapeType::Cone;
  float angle = 25.0f;
  float radius = 1.0f;

  void Reflect(Reflector& r);
};

// The start colour times the gradient at the particle's normalised age.
struct ParticleColorOverLifetimeModule {
  bool enabled = false;
  ParticleGradient color;
  void Reflect(Reflector& r);
};

// The start size times the curve at the particle's normalised age.
struct ParticleSizeOverLifetimeModule {
  bool enabled = false;
  ParticleCurve size;
  void Reflect(Reflector& r);
};

// A sheet of tilesX × tilesY frames played over each particle's life: frameOverTime maps the
// normalised age (repeated cycleCount times) to 0..1 of the frames.
struct ParticleTextureSheetAnimationModule {
  static constexpr int kMaxTiles = 1024;

  bool enabled = false;
  int numTilesX = 1;
  int numTilesY = 1;
  TextureSheetAnimationType animation = TextureSheetAnimationType::WholeSheet;
  int rowIndex = 0;
  float cycleCount = 1.0f;
  ParticleCurve frameOverTime = ParticleCurve::Linear(0.0f, 1.0f);

  int frameCount() const { return numTilesX * numTilesY; }
  void Reflect(Reflector& r);
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::ParticleSimulationSpace, {engine::ParticleSimulationSpace::Local, "Local"},
                 {engine::ParticleSimulationSpace::World, "World"});
MORNA_ENUM_NAMES(engine::ParticleScalingMode, {engine::ParticleScalingMode::Hierarchy, "Hierarchy"},
                 {engine::ParticleScalingMode::Local, "Local"},
                 {engine::ParticleScalingMode::Shape, "Shape"});
MORNA_ENUM_NAMES(engine::ParticleShapeType, {engine::ParticleShapeType::Cone, "Cone"},
                 {engine::ParticleShapeType::Sphere, "Sphere"},
                 {engine::ParticleShapeType::Circle, "Circle"});
MORNA_ENUM_NAMES(engine::TextureSheetAnimationType,
                 {engine::TextureSheetAnimationType::WholeSheet, "WholeSheet"},
                 {engine::TextureSheetAnimationType::SingleRow, "SingleRow"});
MORNA_ENUM_NAMES(engine::ParticleRenderMode, {engine::ParticleRenderMode::Billboard, "Billboard"},
                 {engine::ParticleRenderMode::Stretch, "Stretch"});
