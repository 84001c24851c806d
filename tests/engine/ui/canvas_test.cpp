#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/canvas_scaler.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

using CanvasTest = UiTest;

TEST_F(CanvasTest, ScalerFactorMatchesWidthHeightOrTheirLogBlend) {
  struct Case {
    float width, height, match, factor;
  };
  const Case cases[] = {
      {1080, 1920, 0.0f, 1.0f},
      {540, 960, 0.0f, 0.5f},
      {2160, 1920, 0.0f, 2.0f},
      {2160, 1920, 1.0f, 1.0f},
      {2160, 960, 0.5f, 1.0f},
      {1080, 3840, 0.5f, std::sqrt(2.0f)},
      {1080, 3840, 0.25f, std::pow(2.0f, 0.25f)},
  };
  CanvasScaler& scaler = SceneObject::Create("Canvas").AddComponent<CanvasScaler>();
  scaler.setReferenceResolution({1080, 1920});
  for (const Case& c : cases) {
    scaler.setMatchWidthOrHeight(c.match);
    EXPECT_NEAR(scaler.ScaleFactorFor(c.width, c.height), c.factor, 1e-5f)
        << c.width << "x" << c.height << " match " << c.match;
  }
  scaler.setMatchWidthOrHeight(3.0f);
  EXPECT_EQ(scaler.matchWidthOrHeight(), 1.0f);
}

TEST_F(CanvasTest, RootCanvasFollowsTheScreenInCanvasUnits) {
  Application::setScreenSize(2160, 3840);
  Canvas& canvas = MakeCanvas();
  canvas.sceneObject().AddComponent<CanvasScaler>().setReferenceResolution({1080, 1920});
  Frames();
  UIRect& rect = *canvas.rectTransform();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 2.0f);
  ExpectNear(rect.size(), {1080, 1920});
  ExpectNear(rect.position().xy(), {1080, 1920});
  EXPECT_FLOAT_EQ(rect.localScale().x, 2.0f);

  // A child at the top-right corner of the canvas sits at the top-right pixel.
  UIRect& corner = MakeRect(rect, "corner", {10, 10}, {}, {1, 1}, {1, 1}, {1, 1});
  ExpectNear(corner.worldCorners()[2].xy(), {2160, 3840});

  Application::setScreenSize(1080, 1920);
  Frames();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
  ExpectNear(corner.worldCorners()[2].xy(), {1080, 1920});
}

}  // namespace
}  // namespace engine::testing
