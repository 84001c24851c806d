// Set-up for the host UI widget tests: a fresh engine context with the engine's and these
// widgets' component types registered, an event system, a screen-space canvas on the default
// 1080x1920 screen, the log captured, and fixed frames of 1/32 s (a binary fraction, so sums
// of frame times are exact). Tests of the bindings start lua_ themselves.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "engine/base/base.h"
#include "engine/base/component_registry.h"
#include "engine/context/context.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/lua/env.h"
#include "engine/render/render_registration.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_registration.h"
#include "host/ui/button_registration.h"
#include "tests/support/log_capture.h"

namespace host::testing {

class UiWidgetTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 32.0;

  void SetUp() override {
    engine::ComponentRegistry::Clear();
    engine::RegisterBaseComponents();
    engine::RegisterUiComponents();
    engine::RegisterRenderComponents();
    RegisterUiButtonComponents();
    engine::SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
    canvas = &engine::SceneObject::Create("Canvas").AddComponent<engine::Canvas>();
  }

  static void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine::Runtime::Step(kDt);
    }
  }
  // Frames until `seconds` of game time have passed (rounded up to whole frames).
  static void Wait(double seconds) {
    for (double t = 0.0; t < seconds; t += kDt) {
      Frames();
    }
  }

  // An image of `size` centred on the canvas (so at the middle of the screen).
  engine::Image& MakeImage(const std::string& name, engine::Vector2 size) {
    engine::SceneObject& o = engine::SceneObject::Create(name, &canvas->transform());
    engine::UIRect& r = *o.SetTransformType<engine::UIRect>();
    r.setSizeDelta(size);
    return o.AddComponent<engine::Image>();
  }

  static void Down(engine::Vector2 at, int finger = 0) {
    engine::Input::Queue(engine::InputEvent::Down(at, finger));
  }
  static void Up(engine::Vector2 at, int finger = 0) {
    engine::Input::Queue(engine::InputEvent::Up(at, finger));
  }
  static void Move(engine::Vector2 at, int finger = 0) {
    engine::Input::Queue(engine::InputEvent::Move(at, finger));
  }
  // A press and a release at `at` in two frames.
  static void Tap(engine::Vector2 at) {
    Down(at);
    Frames();
    Up(at);
    Frames();
  }

  static constexpr engine::Vector2 kCentre{540, 960};
  static constexpr engine::Vector2 kElsewhere{100, 100};

  morna_test::LogCapture m_Log;        // first: it also hears the teardown
  std::optional<engine::LuaEnv> lua_;  // for the tests of what scripts see; outlives the context
  engine::Context m_Context;
  engine::Canvas* canvas = nullptr;
};

}  // namespace host::testing
