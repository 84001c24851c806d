// SplineController: moves its object along a spline at a speed (units of length per second of
// game time), once, looping, or back and forth, optionally turning it to face the way it goes.
// The spline is set in code or named in the scene file (`splineName`, looked up in the
// SplineManager when the controller starts). Positions are world positions.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/animation/spline.h"
#include "engine/base/component.h"
#include "engine/common/enum_names.h"

namespace engine {

enum class SplineLoopMode { Once, Loop, PingPong };

class SplineController : public Component {
 public:
  const std::shared_ptr<Spline>& spline() const { return m_Spline; }
  void setSpline(std::shared_ptr<Spline> spline) { m_Spline = std::move(spline); }
  const std::string& splineName() const { return m_SplineName; }
  void setSplineName(std::string name) { m_SplineName = std::move(name); }
  float speed() const { return m_Speed; }
  void setSpeed(float speed);
  SplineLoopMode loopMode() const { return m_LoopMode; }
  void setLoopMode(SplineLoopMode mode) { m_LoopMode = mode; }
  bool orientToPath() const { return m_OrientToPath; }
  void setOrientToPath(bool v) { m_OrientToPath = v; }
  bool playOnStart() const { return m_PlayOnStart; }
  void setPlayOnStart(bool v) { m_PlayOnStart = v; }

  // Distance travelled from the spline's start (0..length).
  float distance() const { return m_Distance; }
  void setDistance(float distance);
  // The same as a fraction of the length.
  float normalizedPosition() const;
  bool isPlaying() const { return m_Playing; }
  // Called when a Once run reaches the end.
  void setOnComplete(std::function<void()> callback) { m_OnComplete = std::move(callback); }

  void Play() { m_Playing = true; }
  void Pause() { m_Playing = false; }
  // Back to the start, not playing.
  void Stop();
  // Moves on by `dt` seconds and places the object.
  void Advance(float dt);

  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;
  void Reflect(Reflector& r) override;

 private:
  void Place();

  std::shared_ptr<Spline> m_Spline;
  std::string m_SplineName;
  float m_Speed = 1.0f;
  SplineLoopMode m_LoopMode = SplineLoopMode::Once;
  bool m_OrientToPath = false;
  bool m_PlayOnStart = true;
  float m_Distance = 0.0f;
  float m_Direction = 1.0f;  // -1 on the way back of a ping-pong
  bool m_Playing = false;
  std::function<void()> m_OnComplete;
};

}  // namespace engine

MORNA_ENUM_NAMES(engine::SplineLoopMode, {engine::SplineLoopMode::Once, "Once"},
                 {engine::SplineLoopMode::Loop, "Loop"},
                 {engine::SplineLoopMode::PingPong, "PingPong"});
