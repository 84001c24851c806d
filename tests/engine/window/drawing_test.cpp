/*
 * Builds small scenes, draws them and reads pixels back from the saved screenshots to check what
 * reaches the screen. The usual path is to create objects with the fixture's helpers, call Shot to
 * step a frame and decode its picture, and compare samples with Near. Samples are taken some
 * pixels away from edges, so that edge blending does not decide a result. Tests that need special
 * display options start the display themselves before the first frame, and some look at counters
 * or written files instead of pixels.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_mask.h"
#include "engine/window/display.h"
#include "tests/engine/window/window_fixture.h"

namespace engine::testing {
namespace {

using DrawingTest = WindowTest;

// Scenes without a camera are expected on a black ground, so this colour also stands for "nothing
// was drawn here".
constexpr Rgba kBlack{0, 0, 0, 255};
constexpr Rgba kRed{255, 0, 0, 255};
constexpr Rgba kWhite{255, 255, 255, 255};

// Screen pixel (row from the top) of a point given from the bottom-left corner.
Rgba AtFromBottom(const Picture& p, int x, int y) {
  // Pictures store the top row first while UI coordinates grow upwards: on the 300-pixel screen y
  // = 0 is row 299 and y = 125 is row 174.
  return p.At(x, p.height - 1 - y);
}

TEST_F(DrawingTest, ClearColourIsTheMainCameraBackground) {
  Camera& camera = SceneObject::Create("Camera").AddComponent<Camera>();
  camera.setBackgroundColor(Color::FromRGBA32(10, 200, 30));
  const Picture p = Shot();
  ASSERT_EQ(p.width, kWidth);
  ASSERT_EQ(p.height, kHeight);
  // Two opposite corners are sampled to show that the clear reaches across the whole screen.
  EXPECT_TRUE(Near(p.At(5, 5), {10, 200, 30, 255})) << p.At(5, 5);
  EXPECT_TRUE(Near(p.At(kWidth - 1, kHeight - 1), {10, 200, 30, 255}));
}

TEST_F(DrawingTest, ImageWithoutPictureIsAPlainRectangleWhereItsRectLies) {
  Canvas& canvas = MakeCanvas();
  // 100 × 50 centred at (200 + 50, 150 - 25): x 200..300, y 100..150 from the bottom.
  MakeImage(canvas.transform(), "Box", {100, 50}, Color::Red(), {50, -25});
  const Picture p = Shot();
  // Two samples lie inside, the second one close to the lower-left corner; the other three lie 5
  // pixels beyond the left, top and bottom edges.
  EXPECT_TRUE(Near(AtFromBottom(p, 250, 125), kRed)) << AtFromBottom(p, 250, 125);
  EXPECT_TRUE(Near(AtFromBottom(p, 205, 103), kRed));
  EXPECT_TRUE(Near(AtFromBottom(p, 195, 125), kBlack));
  EXPECT_TRUE(Near(AtFromBottom(p, 250, 155), kBlack));
  EXPECT_TRUE(Near(AtFromBottom(p, 250, 95), kBlack));
}

TEST_F(DrawingTest, LaterGraphicsDrawOverEarlierOnesAndSpritesAreSampled) {
  Canvas& canvas = MakeCanvas();
  MakeImage(canvas.transform(), "Under", {200, 200}, Color::Red());
  // An 8 × 8 texture, left half blue and right half green, drawn over the red square.
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      pixels.insert(pixels.end(), {0, static_cast<std::uint8_t>(x < 4 ? 0 : 255),
                                   static_cast<std::uint8_t>(x < 4 ? 255 : 0), 255});
    }
  }
  auto texture = std::make_shared<Texture>("halves", 8, 8, std::move(pixels), false);
  Image& over = MakeImage(canvas.transform(), "Over", {100, 100}, Color::White());
  over.setSprite(Sprite::WholeTexture("two", texture));
  const Picture p = Shot();
  // "Over" spans x 150..250, with the seam between the texture's halves at x = 200. The samples
  // stay 40 pixels away from it, where filtering cannot mix the colours. At x = 110 just the red
  // square lies below the point, so it must still show.
  EXPECT_TRUE(Near(AtFromBottom(p, 160, 150), {0, 0, 255, 255})) << AtFromBottom(p, 160, 150);
  EXPECT_TRUE(Near(AtFromBottom(p, 240, 150), {0, 255, 0, 255})) << AtFromBottom(p, 240, 150);
  EXPECT_TRUE(Near(AtFromBottom(p, 110, 150), kRed));
}

TEST_F(DrawingTest, RadialFillAtAQuarterCoversTheLowerLeftQuadrant) {
  Canvas& canvas = MakeCanvas();
  Image& image = MakeImage(canvas.transform(), "Pie", {200, 200}, Color::White());
  image.setType(ImageType::Filled);
  image.setFillMethod(FillMethod::Radial360);
  // The sweep starts straight down for this origin and runs clockwise by default, so the first 90
  // degrees cover the lower-left quadrant.
  image.setFillOrigin(0);
  image.setFillAmount(0.25f);
  const Picture p = Shot();
  // Centre (200, 150); the quadrant below and left of it is filled, the other three are not.
  EXPECT_TRUE(Near(AtFromBottom(p, 150, 100), kWhite)) << AtFromBottom(p, 150, 100);
  EXPECT_TRUE(Near(AtFromBottom(p, 250, 100), kBlack)) << AtFromBottom(p, 250, 100);
  EXPECT_TRUE(Near(AtFromBottom(p, 150, 200), kBlack));
  EXPECT_TRUE(Near(AtFromBottom(p, 250, 200), kBlack));
}

TEST_F(DrawingTest, CanvasGroupAlphaBlendsOverWhatLiesBelow) {
  Canvas& canvas = MakeCanvas();
  MakeImage(canvas.transform(), "White", {400, 300}, Color::White());
  UIRect& group = MakeRect(canvas.transform(), "Group", {200, 200});
  // The alpha sits on the parent, which has no graphic of its own; the test is that it reaches the
  // child image.
  group.sceneObject().AddComponent<CanvasGroup>().setAlpha(0.5f);
  MakeImage(group, "Red", {100, 100}, Color::Red());
  const Picture p = Shot();
  // Half red over white keeps red at 255 and leaves green and blue at 0.5 * 255 = 127.5, hence 128
  // and a slightly wider tolerance for rounding.
  EXPECT_TRUE(Near(AtFromBottom(p, 200, 150), {255, 128, 128, 255}, 4))
      << AtFromBottom(p, 200, 150);
  EXPECT_TRUE(Near(AtFromBottom(p, 20, 20), kWhite));
}

TEST_F(DrawingTest, MasksClipTheUiBelowThemToTheirRectangles) {
  Canvas& canvas = MakeCanvas();
  // A 100 × 100 mask in the middle (x 150..250, y 100..200) over a 300 × 60 red bar; the mask
  // of the second kind hides its own graphic.
  for (bool showGraphic : {true, false}) {
    SCOPED_TRACE(showGraphic);
    UIRect& view = MakeRect(canvas.transform(), "View", {100, 100});
    Image& viewImage = view.sceneObject().AddComponent<Image>();
    viewImage.setColor(Color::Blue());
    // The mask takes its shape from the Image on the same object, so that image is added too, even
    // when it is not to be shown.
    view.sceneObject().AddComponent<Mask>().setShowMaskGraphic(showGraphic);
    Image& bar = MakeImage(view, "Bar", {300, 60}, Color::Red());
    const Picture p = Shot();
    EXPECT_TRUE(Near(AtFromBottom(p, 200, 150), kRed));
    EXPECT_TRUE(Near(AtFromBottom(p, 245, 150), kRed));
    // The bar itself runs from x = 50 to 350, so black at 260 and 140 can only come from clipping.
    EXPECT_TRUE(Near(AtFromBottom(p, 260, 150), kBlack)) << AtFromBottom(p, 260, 150);
    EXPECT_TRUE(Near(AtFromBottom(p, 140, 150), kBlack));
    // This point is inside the mask but above the bar, which ends at y = 180, so it shows whether
    // the mask's own blue graphic is drawn.
    EXPECT_TRUE(Near(AtFromBottom(p, 200, 190), showGraphic ? Rgba{0, 0, 255, 255} : kBlack));
    // Pointer hits outside the mask miss what it clips.
    EXPECT_TRUE(bar.Raycast({200, 150}, nullptr));
    EXPECT_FALSE(bar.Raycast({260, 150}, nullptr));
    // Destruction is deferred, so a further frame is stepped to remove this view before the next
    // round builds its own in the same place.
    view.sceneObject().ScheduleDestroy();
    Runtime::Step(1.0 / 60.0);
  }
}

TEST_F(DrawingTest, RawImageShowsThePartOfItsTextureThatUvRectNames) {
  Canvas& canvas = MakeCanvas();
  // 2 × 2 pixels: top row red, green; bottom row blue, white.
  auto texture = std::make_shared<Texture>(
      "quad", 2, 2,
      std::vector<std::uint8_t>{255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255},
      false);
  RawImage& raw =
      MakeRect(canvas.transform(), "Raw", {100, 100}).sceneObject().AddComponent<RawImage>();
  raw.setTexture(texture);
  // V counts from the bottom of the texture although the bytes start with the top row, so v 0..0.5
  // selects the second row.
  raw.setUvRect({0.5f, 0.0f, 0.5f, 0.5f});  // the bottom-right pixel only
  const Picture p = Shot();
  EXPECT_TRUE(Near(AtFromBottom(p, 200, 150), kWhite)) << AtFromBottom(p, 200, 150);
  // Near the top-left corner the full texture would show its red pixel; white here proves that the
  // part is stretched over the whole rectangle.
  EXPECT_TRUE(Near(AtFromBottom(p, 160, 190), kWhite));
}

TEST_F(DrawingTest, TexturesAreUploadedOncePerTextureAndFreedWithTheirAsset) {
  Canvas& canvas = MakeCanvas();
  auto texture =
      std::make_shared<Texture>("px", 1, 1, std::vector<std::uint8_t>{255, 255, 255, 255}, false);
  for (int i = 0; i < 3; ++i) {
    MakeImage(canvas.transform(), "Same" + std::to_string(i), {10, 10}, Color::White(),
              {static_cast<float>(20 * i), 0})
        .setSprite(Sprite::WholeTexture("px", texture));
  }
  Shot("a.png");
  Shot("b.png");
  // Three images over two frames share one texture, so a count of 1 rules out an upload per image
  // or per frame.
  EXPECT_EQ(display::textureUploads(), 1);
  // An unloaded texture is drawn as a plain rectangle and a new one is uploaded once more.
  texture->Unload();
  const Picture p = Shot("c.png");
  EXPECT_TRUE(Near(AtFromBottom(p, 200, 150), kWhite));
  // Drawing the unloaded texture's images must not upload it again.
  EXPECT_EQ(display::textureUploads(), 1);
}

TEST_F(DrawingTest, ChineseTextIsDrawnInsideItsRectangle) {
  if (!HaveCjkFont()) {
    GTEST_SKIP() << "no CJK font at " << kDefaultFontFile;
  }
  Canvas& canvas = MakeCanvas();
  UIRect& rect = MakeRect(canvas.transform(), "Label", {300, 60});
  Text& text = rect.sceneObject().AddComponent<Text>();
  text.setText("中文测试");
  text.setFontSize(40);
  text.setAlignment(TextAnchor::MiddleCenter);
  const Picture p = Shot();
  // The rectangle: x 50..350, rows 120..180 from the top.
  EXPECT_GT(p.CountNot(kBlack, 50, 120, 350, 180), 300);
  EXPECT_EQ(p.CountNot(kBlack, 0, 0, kWidth, 115), 0);
  EXPECT_EQ(p.CountNot(kBlack, 0, 185, kWidth, kHeight), 0);
  EXPECT_FALSE(m_Log.Contains("error"));
}

TEST_F(DrawingTest, LoadedFontGivesTextsTheirRealWidths) {
  if (!HaveCjkFont()) {
    GTEST_SKIP() << "no CJK font at " << kDefaultFontFile;
  }
  Canvas& canvas = MakeCanvas();
  Text& narrow = MakeRect(canvas.transform(), "N", {300, 40}).sceneObject().AddComponent<Text>();
  narrow.setText("iiii");
  narrow.setFontSize(20);
  Text& wide = MakeRect(canvas.transform(), "W", {300, 40}).sceneObject().AddComponent<Text>();
  wide.setText("MMMM");
  wide.setFontSize(20);
  // Without a font both are 4 × half the size.
  EXPECT_FLOAT_EQ(narrow.preferredWidth(), 40.0f);
  EXPECT_FLOAT_EQ(wide.preferredWidth(), 40.0f);
  Shot();
  EXPECT_LT(narrow.preferredWidth(), 30.0f);
  EXPECT_GT(wide.preferredWidth(), 50.0f);
}

TEST_F(DrawingTest, MissingFontGivesOneErrorAndTextsStillShowAsBlocks) {
  DisplayOptions options;
  options.screenshot = m_Dir / "end.png";
  options.fontFile = m_Dir / "no-such-font.ttf";
  // Started before any frame, so that the missing file is the font in use from the first drawing
  // on.
  ASSERT_TRUE(display::Start(options));
  Canvas& canvas = MakeCanvas();
  Text& text = MakeRect(canvas.transform(), "T", {200, 40}).sceneObject().AddComponent<Text>();
  text.setText("abc");
  text.setFontSize(20);
  Shot("one.png");
  const Picture p = Shot("two.png");
  // Two frames are drawn, yet the failure may be logged once only. The width of 30 below is the
  // fontless rule: 3 characters of half of 20.
  EXPECT_EQ(m_Log.Count("cannot open the font"), 1u);
  EXPECT_GT(p.CountNot(kBlack, 100, 130, 300, 170), 100);
  EXPECT_FLOAT_EQ(text.preferredWidth(), 30.0f);
}

TEST_F(DrawingTest, HeadlessRunThatAsksForNothingDrawsNothing) {
  ASSERT_TRUE(display::Start({}));
  MakeCanvas();
  Runtime::Step(1.0 / 60.0);
  Runtime::Step(1.0 / 60.0);
  // The loop has stepped twice; the counter tells drawn frames apart from stepped ones.
  EXPECT_EQ(display::framesDrawn(), 0);
}

TEST_F(DrawingTest, ScreenshotEveryNFramesWritesNumberedFiles) {
  DisplayOptions options;
  options.screenshotEvery = 2;
  options.screenshotFolder = m_Dir / "shots";
  ASSERT_TRUE(display::Start(options));
  for (int i = 0; i < 5; ++i) {
    Runtime::Step(1.0 / 60.0);
  }
  // Frames count from 1, so of five steps the second and fourth are written. The others are not
  // even drawn, which is why the counter below is 2.
  EXPECT_EQ(morna_test::Listing(m_Dir / "shots"), "frame-000002.png,frame-000004.png");
  EXPECT_EQ(display::framesDrawn(), 2);
}

}  // namespace
}  // namespace engine::testing
