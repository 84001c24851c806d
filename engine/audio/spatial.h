// How far and where a positioned sound is, turned into gains: distance rolloff (logarithmic,
// linear, or a custom curve) and panning by the direction seen from the listener. Pure
// functions, used by the audio system once per frame for each playing source.
#pragma once

#include <utility>
#include <vector>

#include "engine/math/quaternion.h"
#include "engine/math/vector3.h"

namespace engine {

enum class RolloffMode { Logarithmic, Linear, Custom };

// A custom rolloff curve: (normalised distance, gain) keys, the distance running from 0 at the
// minimum distance to 1 at the maximum distance; linear between keys, held beyond the ends.
struct RolloffCurve {
  std::vector<std::pair<float, float>> keys;
  float Evaluate(float x) const;
  // The curve a source starts with: full gain at the minimum distance falling steeply at
  // first and then slowly to silence at the maximum distance.
  static RolloffCurve Default();
};

// The gain of a source at `distance`: 1 up to minDistance, then by the mode; beyond
// maxDistance it stays at the value it has there (silence for linear and the default curve).
float RolloffGain(RolloffMode mode, const RolloffCurve& curve, float distance, float minDistance,
                  float maxDistance);

struct StereoGains {
  float left = 1;
  float right = 1;
};

// Left and right gains of a source of `volume`: spatialBlend 0 plays flat at full volume in
// both ears; towards 1 the distance gain and the pan take over. Pan -1 is fully left, 1 fully
// right; the ear facing the sound keeps full gain and the other one drops to zero at the side.
StereoGains SourceGains(float volume, float spatialBlend, float distanceGain, float pan);

// The pan of a sound at `source` heard by a listener at `listener` facing `rotation`: the
// direction's component along the listener's right; 0 for a sound at the listener.
float PanTowards(Vector3 listener, Quaternion rotation, Vector3 source);

}  // namespace engine
