// FPSCounter: a small frame-rate window. Every frame adds the momentary rate (real frames per
// second); every `frequency` seconds of game time the mean of those rates becomes the read-out
// (with nbDecimal decimals, clamped to 0..10) and the tint: green at 30 or more, yellow above
// 10, red at 10 or less. The window can be dragged when allowDrag is set.
#pragma once

#include <string>

#include "engine/base/component.h"
#include "engine/loop/routine.h"
#include "engine/math/color.h"
#include "engine/math/rect.h"

namespace host {

class FPSCounter : public engine::Component {
 public:
  engine::Rect startRect{512, 10, 75, 50};
  bool updateColor = true;
  bool allowDrag = true;
  float frequency = 0.5f;
  int nbDecimal = 1;

  const std::string& readout() const { return sFPS; }
  engine::Color color() const { return m_Color; }

  // The read-out text and tint for a rate.
  static std::string FormatRate(float rate, int decimals);
  static engine::Color ColorFor(float rate);

  void Start() override;
  void Update() override;
  void OnGui() override;
  void Reflect(engine::Reflector& r) override;

 private:
  engine::Routine Measure();
  // One read-out from the rates summed since the last one.
  void ReadOut();

  float accum = 0.0f;
  int frames = 0;
  engine::Color m_Color = engine::Color::White();
  std::string sFPS;
};

}  // namespace host
