/*
 * Checks how a root canvas takes its size, position and scale from the screen or a camera, and how
 * soon the UI pass reacts to changes. The first tests go from the scaler's arithmetic to the
 * rectangles and hit tests that result from it. The last one builds a fresh canvas tree per case,
 * lets it come to rest, makes one change, runs one frame and checks the result. Screen size is
 * shared application state, so tests and cases that depend on it set it themselves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/render/camera.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/event_system.h"
#include "engine/ui/layout_group.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

using CanvasTest = UiTest;

TEST_F(CanvasTest, ScalerFactorMatchesWidthHeightOrTheirLogBlend) {
  struct Case {
    float width, height, match, factor;
  };
  // With a 1080x1920 reference the factor is (width / 1080)^(1 - match) * (height / 1920)^match.
  // For 2160x960 at 0.5 the ratios 2 and 0.5 cancel to 1. For 1080x3840 at 0.25 only the height
  // ratio counts, giving 2^0.25.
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
  // Values above the range are clamped to 1 when set.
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
  // Size is in canvas units but position is in pixels: 2160 / 2 = 1080 units wide, while the
  // centre lies at pixel (1080, 1920).
  ExpectNear(rect.size(), {1080, 1920});
  ExpectNear(rect.position().xy(), {1080, 1920});
  EXPECT_FLOAT_EQ(rect.localScale().x, 2.0f);

  // A child at the top-right corner of the canvas sits at the top-right pixel.
  UIRect& corner = MakeRect(rect, "corner", {10, 10}, {}, {1, 1}, {1, 1}, {1, 1});
  // Index 2 of worldCorners is the top-right corner. Anchors and pivot are all (1, 1), so it
  // coincides with the canvas corner whatever the scale.
  ExpectNear(corner.worldCorners()[2].xy(), {2160, 3840});

  Application::setScreenSize(1080, 1920);
  Frames();
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
  // The same child is read again without being touched, so its corner must follow the new canvas
  // scale by itself.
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
  // The camera sits at z = -20 and the plane distance is 10, so the canvas lies at z = -10.
  EXPECT_NEAR(canvas.rectTransform()->position().z, -10.0f, 1e-4f);
  const Vector3 topRight = corner.worldCorners()[2];
  // Projecting back through the camera shows that the canvas fills the view: its top-right corner
  // lands on the last pixel of the 1080x1920 screen.
  const Vector3 onScreen = camera.WorldToScreenPoint(topRight);
  EXPECT_NEAR(onScreen.x, 1080, 0.05f);
  EXPECT_NEAR(onScreen.y, 1920, 0.05f);
  EXPECT_EQ(canvas.eventCamera(), &camera);
  // The image covers x 980 to 1080 and y 1820 to 1920 on the screen. The first point is inside it;
  // the second has the same height but x = 950, just left of it.
  ASSERT_EQ(EventSystem::RaycastAll({1050, 1890}).size(), 1u);
  EXPECT_TRUE(EventSystem::RaycastAll({950, 1890}).empty());
}

// After frames in which nothing changed the UI pass does next to nothing; each kind of change
// made then must still be applied by the very next frame. (A layout group makes every pass look
// at its children, so only its own case has one.)
TEST_F(CanvasTest, AfterIdleFramesEachChangeIsAppliedAtTheNextFrame) {
  struct Ui {
    Canvas* canvas;
    CanvasScaler* scaler;
    Canvas* inner;  // nested in `canvas`, so not a root while that one is enabled
    Image* image;
    VerticalLayoutGroup* group;  // only when the case asks for one
  };
  struct Case {
    const char* what;
    bool withGroup;
    std::function<void(Ui&)> change;
    std::function<void(Ui&)> check;
  };
  // The checks capture these helpers by reference, so both are declared ahead of the table and
  // outlive the loop that runs it.
  auto rect = [](const Canvas* c) { return c->rectTransform(); };
  auto firstChildY = [](Ui& ui) { return ui.group->transform().GetChild(0)->localPosition().y; };
  const Case cases[] = {
      {"the screen is resized", false, [](Ui&) { Application::setScreenSize(540, 960); },
       [&](Ui& ui) {
         ExpectNear(rect(ui.canvas)->position().xy(), {270, 480});
         EXPECT_FLOAT_EQ(rect(ui.canvas)->lossyScale().x, 0.5f);
       }},
      {"a scaler setting changes", false,
       [](Ui& ui) {
         ui.scaler->setReferenceResolution({540, 960});
       },
       [&](Ui& ui) {
         ExpectNear(rect(ui.canvas)->size(), {540, 960});
       }},
      {"the scaler is disabled", false,
       [](Ui& ui) {
         // Once the scaler is off this factor applies, so the size becomes 1080 / 4 = 270 by 1920
         // / 4 = 480.
         ui.canvas->setScaleFactor(4);  // not used while the scaler is on
         ui.scaler->setEnabled(false);
       },
       [&](Ui& ui) {
         ExpectNear(rect(ui.canvas)->size(), {270, 480});
       }},
      {"the root is moved", false,
       [&](Ui& ui) {
         // The UI pass owns a root's rectangle, so a position, scale or size set by hand here and
         // in the next two cases is overwritten at the next frame.
         rect(ui.canvas)->setPosition({5, 5, 5});
       },
       [&](Ui& ui) {
         ExpectNear(rect(ui.canvas)->position().xy(), {540, 960});
       }},
      {"the root is scaled", false,
       [&](Ui& ui) {
         rect(ui.canvas)->setLocalScale({3, 3, 1});
       },
       [&](Ui& ui) { EXPECT_FLOAT_EQ(rect(ui.canvas)->lossyScale().x, 1.0f); }},
      {"the root is resized", false,
       [&](Ui& ui) {
         rect(ui.canvas)->setSizeDelta({10, 10});
       },
       [&](Ui& ui) {
         ExpectNear(rect(ui.canvas)->size(), {1080, 1920});
       }},
      {"the outer canvas is disabled, so the inner one becomes a root", false,
       [](Ui& ui) { ui.canvas->setEnabled(false); },
       [&](Ui& ui) {
         // While nested, the inner canvas keeps its own 100x100 size. As a root it takes the full
         // screen size.
         ExpectNear(rect(ui.inner)->size(), {1080, 1920});
       }},
      {"a child is added to a layout group", true,
       [](Ui& ui) {
         MakeRect(ui.group->transform(), "second", {10, 20});
       },
       [](Ui& ui) {
         // The list is 400 high with its origin in the middle, so its top is at 200. Below the
         // first child's 50 units, the second child's centre is half of its 20 units further down,
         // at 140.
         EXPECT_FLOAT_EQ(ui.group->transform().GetChild(1)->localPosition().y, 200 - 50 - 10);
       }},
      {"a disabled layout group is enabled", true,
       [](Ui& ui) {
         ui.group->setEnabled(false);
         // Moves the child away from its laid-out place, so the check can pass only if enabling
         // the group lays it out again: 200 - 25 = 175.
         ui.group->transform().GetChild(0)->setLocalPosition({});
         Frames(3);  // idle again, with the group off
         ui.group->setEnabled(true);
       },
       [&](Ui& ui) { EXPECT_FLOAT_EQ(firstChildY(ui), 200 - 25); }},
      {"a graphic is marked dirty", false, [](Ui& ui) { ui.image->SetVerticesDirty(); },
       [](Ui& ui) { EXPECT_EQ(ui.image->meshBuildCount(), 2); }},
      {"a fade is started", false,
       [](Ui& ui) { ui.image->CrossFadeColor(Color(0, 0, 0, 1), 1.0f, true, true); },
       [](Ui& ui) { EXPECT_LT(ui.image->tintColor().r, 1.0f); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // An earlier case may have left the screen at another size, and the baseline checks below need
    // 1080x1920.
    Application::setScreenSize(1080, 1920);
    Ui ui{};
    ui.canvas = &MakeCanvas();
    ui.scaler = &ui.canvas->sceneObject().AddComponent<CanvasScaler>();
    ui.inner =
        &MakeRect(*rect(ui.canvas), "inner", {100, 100}).sceneObject().AddComponent<Canvas>();
    ui.image = &MakeImage(*rect(ui.canvas), "image", {50, 50});
    // Without a group the pointer stays null, so only cases that set withGroup may use it.
    if (c.withGroup) {
      UIRect& list = MakeRect(*rect(ui.canvas), "list", {300, 400});
      ui.group = &list.sceneObject().AddComponent<VerticalLayoutGroup>();
      // Both height options are off so that children keep the heights they were made with, which
      // the expected positions are worked out from.
      ui.group->setChildControlHeight(false);
      ui.group->setChildForceExpandHeight(false);
      MakeRect(list, "first", {10, 50});
    }
    Frames(3);
    // Fixes the starting point: one build in the first frames and none after. The dirty-graphic
    // case relies on it when it expects a total of 2.
    ASSERT_EQ(ui.image->meshBuildCount(), 1) << "idle frames rebuild nothing";
    ExpectNear(rect(ui.canvas)->size(), {1080, 1920});
    ExpectNear(rect(ui.inner)->size(), {100, 100});

    c.change(ui);
    Frames();
    c.check(ui);
    // Destruction is only scheduled here, so one more frame runs before the next case builds its
    // own canvas.
    ui.canvas->sceneObject().ScheduleDestroy();
    Frames();
  }
}

}  // namespace
}  // namespace engine::testing
