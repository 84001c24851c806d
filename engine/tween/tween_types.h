// The small enumerations of the tween engine, with the names scripts see (engine.LoopMode ...).
#pragma once

#include <cstdint>

#include "engine/base/reflector.h"

namespace engine {

// How a tween with more than one loop runs its loops.
enum class LoopMode : std::uint8_t {
  Restart = 0,      // every loop from the start value to the end value
  Yoyo = 1,         // every other loop backwards
  Incremental = 2,  // every loop goes on from where the last one ended, by the same change
};

// Which new tweens start playing by themselves (the others wait for Play).
enum class AutoPlay : std::int32_t { None = 0, Sequences = 1, Tweeners = 2, All = 3 };

// The one axis a vector tween may be kept to (None: every axis moves).
enum class AxisConstraint : std::int32_t { None = 0, X = 2, Y = 4, Z = 8 };

// What the tween engine writes to the log besides the errors of failing callbacks:
// Default warns about misuse (adding a playing tween to a sequence), Verbose also tells of
// tweens killed because their target was destroyed, ErrorsOnly stays silent otherwise.
enum class LogBehaviour : std::int32_t { Default = 0, Verbose = 1, ErrorsOnly = 2 };

// Which axes a path moves: all of them, or the plane of a 2D game (the other axis keeps the
// value it had when the path started).
enum class PathMode : std::int32_t { Ignore = 0, Full3D = 1, TopDown2D = 2, Sidescroller2D = 3 };

// How a path joins its points: straight lines, or a Catmull-Rom curve through them.
enum class PathType : std::int32_t { Linear = 0, CatmullRom = 1 };

// How a rotation tween turns.
enum class RotateMode : std::int32_t {
  Fast = 0,          // the shortest way, never more than half a turn
  Beyond360 = 1,     // through the Euler angles as given, full turns included
  WorldAxisAdd = 2,  // adds the given Euler angles about the world axes
  LocalAxisAdd = 3,  // adds them about the object's own axes
};

// The characters a text tween shows in place of those not yet typed (None: the old text).
enum class ScrambleMode : std::int32_t {
  None = 0,
  All = 1,
  Uppercase = 2,
  Lowercase = 3,
  Numerals = 4,
  Custom = 5,
};

enum class TweenType : std::uint8_t { Tweener = 0, Sequence = 1, Callback = 2 };

// The clock a tween runs on: game time (scaled and capped) or real frame time.
enum class UpdateType : std::uint8_t { Normal = 0, Unscaled = 1 };

}  // namespace engine

MORNA_ENUM_NAMES(engine::LoopMode, {engine::LoopMode::Restart, "Restart"},
                 {engine::LoopMode::Yoyo, "Yoyo"}, {engine::LoopMode::Incremental, "Incremental"});
MORNA_ENUM_NAMES(engine::AutoPlay, {engine::AutoPlay::None, "None"},
                 {engine::AutoPlay::Sequences, "Sequences"},
                 {engine::AutoPlay::Tweeners, "Tweeners"}, {engine::AutoPlay::All, "All"});
MORNA_ENUM_NAMES(engine::AxisConstraint, {engine::AxisConstraint::None, "None"},
                 {engine::AxisConstraint::X, "X"}, {engine::AxisConstraint::Y, "Y"},
                 {engine::AxisConstraint::Z, "Z"});
MORNA_ENUM_NAMES(engine::LogBehaviour, {engine::LogBehaviour::Default, "Default"},
                 {engine::LogBehaviour::Verbose, "Verbose"},
                 {engine::LogBehaviour::ErrorsOnly, "ErrorsOnly"});
MORNA_ENUM_NAMES(engine::PathMode, {engine::PathMode::Ignore, "Ignore"},
                 {engine::PathMode::Full3D, "Full3D"}, {engine::PathMode::TopDown2D, "TopDown2D"},
                 {engine::PathMode::Sidescroller2D, "Sidescroller2D"});
MORNA_ENUM_NAMES(engine::PathType, {engine::PathType::Linear, "Linear"},
                 {engine::PathType::CatmullRom, "CatmullRom"});
MORNA_ENUM_NAMES(engine::RotateMode, {engine::RotateMode::Fast, "Fast"},
                 {engine::RotateMode::Beyond360, "Beyond360"},
                 {engine::RotateMode::WorldAxisAdd, "WorldAxisAdd"},
                 {engine::RotateMode::LocalAxisAdd, "LocalAxisAdd"});
MORNA_ENUM_NAMES(engine::ScrambleMode, {engine::ScrambleMode::None, "None"},
                 {engine::ScrambleMode::All, "All"}, {engine::ScrambleMode::Uppercase, "Uppercase"},
                 {engine::ScrambleMode::Lowercase, "Lowercase"},
                 {engine::ScrambleMode::Numerals, "Numerals"},
                 {engine::ScrambleMode::Custom, "Custom"});
MORNA_ENUM_NAMES(engine::TweenType, {engine::TweenType::Tweener, "Tweener"},
                 {engine::TweenType::Sequence, "Sequence"},
                 {engine::TweenType::Callback, "Callback"});
MORNA_ENUM_NAMES(engine::UpdateType, {engine::UpdateType::Normal, "Normal"},
                 {engine::UpdateType::Unscaled, "Unscaled"});
