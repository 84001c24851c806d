// PhysicsLayers: the names of the 32 object layers (from the game's project.json) and the
// matrix of which layers touch each other. Both belong to the current engine context; every
// pair of layers touches until told otherwise.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class PhysicsLayers {
 public:
  static constexpr int kCount = 32;

  // Layer names by index; names past the 32nd are ignored, empty names name nothing.
  static void SetNames(std::vector<std::string> names);
  static const std::vector<std::string>& names();
  // The layer with that name, or -1 when no layer has it.
  static int NameToLayer(std::string_view name);
  // The name of a layer, "" for an unnamed layer or an index outside 0..31.
  static std::string LayerToName(int layer);
  // The bit mask of the named layers; names that name no layer add nothing.
  static std::int32_t GetMask(std::span<const std::string> names);

  // Whether objects on layers a and b touch (trigger and solid alike). Layers outside 0..31
  // touch nothing.
  static bool Collide(int a, int b);
  // Turns the pair off (ignore) or on again, both ways round. Layers outside 0..31 are ignored.
  static void IgnoreCollision(int a, int b, bool ignore = true);
  static bool IgnoresCollision(int a, int b) { return !Collide(a, b); }
  // The layers that layer `layer` touches, as a bit mask.
  static std::uint32_t CollisionMask(int layer);
  // Every pair touches again; names stay.
  static void ResetMatrix();
};

}  // namespace engine
