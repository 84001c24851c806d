// Shared set-up for the UI tests: a fresh engine context, the engine's component types
// registered, a 1080x1920 screen, the log captured, and helpers that build a screen-space
// canvas with rectangles on it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/input/input.h"
#include "engine/log/log.h"
#include "engine/loop/loop.h"
#include "engine/render/render_registration.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_rebuilder.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_registration.h"
#include "tests/support/log_capture.h"

namespace engine::testing {

inline void ExpectNear(Vector2 actual, Vector2 expected, float eps = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, eps) << "x of " << actual.ToString();
  EXPECT_NEAR(actual.y, expected.y, eps) << "y of " << actual.ToString();
}

class UiTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;

  void SetUp() override {
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    RegisterUiComponents();
    RegisterRenderComponents();
  }

  static void Frames(int n = 1, double dt = kDt) {
    for (int i = 0; i < n; ++i) {
      Runtime::Step(dt);
    }
  }

  // A root canvas in screen space (1 canvas unit = 1 pixel unless a scale is given).
  static Canvas& MakeCanvas(const std::string& name = "Canvas") {
    SceneObject& o = SceneObject::Create(name);
    return o.AddComponent<Canvas>();
  }

  // A rectangle under `parent`, hung at its centre by default.
  static UIRect& MakeRect(Transform& parent, const std::string& name, Vector2 size,
                          Vector2 anchoredPosition = {}, Vector2 anchorMin = {0.5f, 0.5f},
                          Vector2 anchorMax = {0.5f, 0.5f}, Vector2 pivot = {0.5f, 0.5f}) {
    SceneObject& o = SceneObject::Create(name, &parent);
    UIRect& r = *o.SetTransformType<UIRect>();
    r.setAnchorMin(anchorMin);
    r.setAnchorMax(anchorMax);
    r.setPivot(pivot);
    r.setSizeDelta(size);
    r.setAnchoredPosition(anchoredPosition);
    return r;
  }

  static Image& MakeImage(Transform& parent, const std::string& name, Vector2 size,
                          Vector2 anchoredPosition = {}) {
    UIRect& r = MakeRect(parent, name, size, anchoredPosition);
    return r.sceneObject().AddComponent<Image>();
  }

  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  Context m_Context;
};

}  // namespace engine::testing
