#include "host/util/fps_counter.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/base/reflector.h"
#include "engine/gui/gui.h"
#include "engine/loop/time.h"

namespace host {

std::string FPSCounter::FormatRate(float rate, int decimals) {
  return fmt::format("{:.{}f}", rate, std::clamp(decimals, 0, 10));
}

engine::Color FPSCounter::ColorFor(float rate) {
  if (rate >= 30.0f) {
    return engine::Color::Green();
  }
  if (rate > 10.0f) {
    return engine::Color::Yellow();
  }
  return engine::Color::Red();
}

void FPSCounter::Start() {
  // The GUI pass is on or off for a whole run (it starts with the display, before the first
  // frame): without it there is nothing to draw, and the counter leaves the GUI call.
  SetFrameCallWanted(engine::FrameCall::OnGui, engine::gui::enabled());
  StartRoutine(Measure());
}

engine::Routine FPSCounter::Measure() {
  for (;;) {
    ReadOut();
    co_await engine::WaitSeconds{frequency};
  }
}

void FPSCounter::ReadOut() {
  // Before any frame has been counted there is no rate to show (0 ÷ 0).
  if (frames > 0) {
    const float rate = accum / static_cast<float>(frames);
    sFPS = FormatRate(rate, nbDecimal);
    m_Color = ColorFor(rate);
  }
  accum = 0.0f;
  frames = 0;
}

void FPSCounter::Update() {
  // time scale ÷ scaled frame time is the real rate; read it from the unscaled time, which
  // stays finite while the game is paused.
  const double unscaled = engine::Time::unscaledDeltaTime();
  if (unscaled > 0.0) {
    accum += static_cast<float>(1.0 / unscaled);
    frames += 1;
  }
}

void FPSCounter::OnGui() {
  namespace gui = engine::gui;
  gui::setTint(updateColor ? m_Color : engine::Color::White());
  const std::string text = sFPS + " FPS";
  startRect = gui::Window(
      0, startRect, "",
      [&] {
        gui::Label({0, 0, startRect.width, startRect.height}, text, true, engine::Color::White());
      },
      allowDrag);
  gui::setTint(engine::Color::White());
}

void FPSCounter::Reflect(engine::Reflector& r) {
  r.Field("startRect", startRect);
  r.Field("updateColor", updateColor);
  r.Field("allowDrag", allowDrag);
  r.Field("frequency", frequency);
  r.Field("nbDecimal", nbDecimal);
}

}  // namespace host
