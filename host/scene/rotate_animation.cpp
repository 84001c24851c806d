/*
 * Spins an object about z by a frame-time step.
 */
#include "host/scene/rotate_animation.h"

#include "engine/base/reflector.h"
#include "engine/base/transform.h"
#include "engine/loop/time.h"

namespace host {

void CRotateAnimation::Update() {
  // The angle is read back each frame, so a z set elsewhere is carried on from.
  const float z = transform().localEulerAngles().z;
  const float dt = static_cast<float>(engine::Time::deltaTime());
  transform().setLocalEulerAngles(engine::Vector3(0, 0, z + dt * rotateSpeed));
}

void CRotateAnimation::Reflect(engine::Reflector& r) {
  r.Field("rotateSpeed", rotateSpeed);
}

}  // namespace host
