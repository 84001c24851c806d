/*
 * Drives an object along a spline by keeping a distance and a direction sign. Each Update passes
 * the frame's game time to Advance, which moves the distance, applies the loop mode and calls
 * Place to write the position and, if wanted, the facing. Enabling and disabling only enter the
 * controller in SplineManager's list and take it out; Start looks up a named spline, which must be
 * registered by then.
 */
#include "engine/animation/spline_controller.h"

#include <fmt/format.h>

#include <cmath>

#include "engine/animation/spline_manager.h"
#include "engine/base/reflector.h"
#include "engine/base/scene_object.h"
#include "engine/log/log.h"
#include "engine/loop/time.h"

namespace engine {

void SplineController::setSpeed(float speed) {
  if (std::isfinite(speed)) {
    m_Speed = speed;
  }
}

void SplineController::setDistance(float distance) {
  if (!std::isfinite(distance)) {
    return;
  }
  // Without a spline the length counts as 0 and the distance becomes 0, so set the spline first.
  const float len = m_Spline ? m_Spline->length() : 0.0f;
  m_Distance = std::clamp(distance, 0.0f, len);
  Place();
}

float SplineController::normalizedPosition() const {
  const float len = m_Spline ? m_Spline->length() : 0.0f;
  return len > 0.0f ? m_Distance / len : 0.0f;
}

void SplineController::Stop() {
  m_Playing = false;
  m_Distance = 0.0f;
  m_Direction = 1.0f;
  Place();
}

void SplineController::OnEnable() {
  SplineManager::Enroll(*this);
}

void SplineController::OnDisable() {
  SplineManager::Withdraw(*this);
}

void SplineController::Start() {
  if (!m_Spline && !m_SplineName.empty()) {
    m_Spline = SplineManager::Find(m_SplineName);
    if (!m_Spline) {
      log::Warning(
          fmt::format("SplineController '{}': no spline named '{}'", name(), m_SplineName));
    }
  }
  if (m_PlayOnStart) {
    m_Playing = true;
  }
  Place();
}

void SplineController::Update() {
  Advance(static_cast<float>(Time::deltaTime()));
}

void SplineController::Advance(float dt) {
  if (!m_Playing || !m_Spline) {
    return;
  }
  const float len = m_Spline->length();
  if (len <= 0.0f) {
    Place();
    return;
  }
  float d = m_Distance + m_Direction * m_Speed * dt;
  bool completed = false;
  switch (m_LoopMode) {
    case SplineLoopMode::Once:
      if (d >= len || d <= 0.0f) {
        d = std::clamp(d, 0.0f, len);
        completed = m_Speed != 0.0f;
      }
      break;
    case SplineLoopMode::Loop:
      // With length 10, 12 becomes 2; fmod keeps the sign, so -3 stays -3 and needs the length
      // added to give 7.
      d = std::fmod(d, len);
      if (d < 0.0f) {
        d += len;
      }
      break;
    case SplineLoopMode::PingPong: {
      // Fold the distance into 0..len, turning at each end.
      const float period = 2.0f * len;
      float f = std::fmod(d, period);
      if (f < 0.0f) {
        f += period;
      }
      // With length 10 the period is 20: 12 folds to 8, and -3, wrapped to 17, folds to 3; both
      // flip the direction.
      if (f > len) {
        d = period - f;
        m_Direction = -m_Direction;
      } else {
        d = f;
      }
      break;
    }
  }
  m_Distance = d;
  Place();
  if (completed) {
    // Cleared before the callback runs, so that a Play called from it lasts.
    m_Playing = false;
    if (m_OnComplete) {
      m_OnComplete();
    }
  }
}

void SplineController::Place() {
  if (!m_Spline || m_Spline->points().empty()) {
    return;
  }
  const float len = m_Spline->length();
  const float t = len > 0.0f ? m_Distance / len : 0.0f;
  const Vector3 p = m_Spline->GetPoint(t);
  transform().setPosition(p);
  if (m_OrientToPath) {
    // The sign turns the object round on the way back of a ping-pong; a zero direction leaves the
    // rotation alone.
    const Vector3 dir = m_Spline->GetDirection(t) * m_Direction;
    if (dir.SqrMagnitude() > 0.0f) {
      transform().LookAt(p + dir);
    }
  }
}

void SplineController::Reflect(Reflector& r) {
  r.Field("splineName", m_SplineName);
  r.Property(
      "speed", [this] { return m_Speed; }, [this](float v) { setSpeed(v); });
  r.Field("loopMode", m_LoopMode);
  r.Field("orientToPath", m_OrientToPath);
  r.Field("playOnStart", m_PlayOnStart);
}

}  // namespace engine
