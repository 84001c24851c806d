#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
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

TEST_F(CanvasTest, ACameraCanvasFillsTheCameraViewAndTakesHitsThroughIt) {
  SceneObject& camObject = SceneObject::Create("Camera");
  camObject.transform().setPosition({3, 4, -20});
  Camera& camera = camObject.AddComponent<Camera>();
  camera.setOrthographicSize(8);
  Canvas& canvas = MakeCanvas();
  canvas.setRenderMode(RenderMode::ScreenSpaceCamera);
  canvas.setWorldCamera(&camera);
  canvas.setPlaneDistance(10);
  UIRect& corner =
      MakeRect(*canvas.rectTransform(), "corner", {100, 100}, {}, {1, 1}, {1, 1}, {1, 1});
  corner.sceneObject().AddComponent<Image>();
  Frames();
  ExpectNear(canvas.rectTransform()->size(), {1080, 1920});
  EXPECT_NEAR(canvas.rectTransform()->position().z, -10.0f, 1e-4f);
  const Vector3 topRight = corner.worldCorners()[2];
  const Vector3 onScreen = camera.WorldToScreenPoint(topRight);
  EXPECT_NEAR(onScreen.x, 1080, 0.05f);
  EXPECT_NEAR(onScreen.y, 1920, 0.05f);
  EXPECT_EQ(canvas.eventCamera(), &camera);
  ASSERT_EQ(EventSystem::RaycastAll({1050, 1890}).size(), 1u);
  EXPECT_TRUE(EventSystem::RaycastAll({950, 1890}).empty());
}

}  // namespace
}  // namespace engine::testing
