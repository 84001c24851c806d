#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "tests/engine/ui/ui_fixture.h"

namespace engine::testing {
namespace {

using ImageTest = UiTest;

// Where the filled part lies, tested on its vertices.
enum class Side { Any, Left, Right, Bottom, Top, LowerLeft, LowerRight, AboveDiagonal };

bool OnSide(Vector3 p, Side side) {
  switch (side) {
    case Side::Any:
      return true;
    case Side::Left:
      return p.x <= 50.001f;
    case Side::Right:
      return p.x >= 49.999f;
    case Side::Bottom:
      return p.y <= 50.001f;
    case Side::Top:
      return p.y >= 49.999f;
    case Side::LowerLeft:
      return p.x <= 50.001f && p.y <= 50.001f;
    case Side::LowerRight:
      return p.x >= 49.999f && p.y <= 50.001f;
    case Side::AboveDiagonal:
      return p.y >= p.x - 0.001f;
  }
  return false;
}

TEST_F(ImageTest, FilledMeshCoversTheFilledShare) {
  struct Case {
    const char* name;
    FillMethod method;
    int origin;
    float amount;
    bool clockwise;
    float area;
    Side side;
  };
  const Case cases[] = {
      {"horizontal from left", FillMethod::Horizontal, 0, 0.3f, true, 3000, Side::Any},
      {"horizontal from right", FillMethod::Horizontal, 1, 0.5f, true, 5000, Side::Right},
      {"vertical from top", FillMethod::Vertical, 1, 0.5f, true, 5000, Side::Top},
      {"vertical from bottom", FillMethod::Vertical, 0, 0.5f, true, 5000, Side::Bottom},
      {"radial 360 quarter clockwise", FillMethod::Radial360, 0, 0.25f, true, 2500,
       Side::LowerLeft},
      {"radial 360 quarter anticlockwise", FillMethod::Radial360, 0, 0.25f, false, 2500,
       Side::LowerRight},
      {"radial 360 eighth", FillMethod::Radial360, 0, 0.125f, true, 1250, Side::LowerLeft},
      {"radial 360 full", FillMethod::Radial360, 2, 1.0f, true, 10000, Side::Any},
      {"radial 180 half from the bottom", FillMethod::Radial180, 0, 0.5f, true, 5000, Side::Left},
      {"radial 90 half from the bottom-left", FillMethod::Radial90, 0, 0.5f, true, 5000,
       Side::AboveDiagonal},
      {"radial 90 full", FillMethod::Radial90, 3, 1.0f, false, 10000, Side::Any},
      {"empty", FillMethod::Radial360, 0, 0.0f, true, 0, Side::Any},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VertexHelper vh;
    BuildFilledMesh(vh, {0, 0, 100, 100}, {0, 0, 1, 1}, Color::White(), c.method, c.origin,
                    c.amount, c.clockwise);
    EXPECT_NEAR(vh.CoveredArea(), c.area, 0.5f);
    for (const UIVertex& v : vh.vertices()) {
      EXPECT_TRUE(OnSide(v.position, c.side)) << v.position.ToString();
      // Texture coordinates follow the position across the rectangle.
      EXPECT_NEAR(v.uv.x, v.position.x / 100.0f, 1e-4f);
      EXPECT_NEAR(v.uv.y, v.position.y / 100.0f, 1e-4f);
    }
  }
}

TEST_F(ImageTest, MeshFollowsTheSpriteAndTheFillSettings) {
  // A 20x10 sprite at (4, 2) from the top-left of a 40x20 texture.
  auto texture =
      std::make_shared<Texture>("atlas", 40, 20, std::vector<std::uint8_t>(40 * 20 * 4), false);
  auto sprite = std::make_shared<Sprite>("icon", texture, Rect{4, 2, 20, 10}, Vector2{0.5f, 0.5f});
  Image& image = MakeImage(MakeCanvas().transform(), "image", {200, 100});
  image.setSprite(sprite);
  const Vector4 uv = image.spriteUv();
  EXPECT_FLOAT_EQ(uv.x, 0.1f);
  EXPECT_FLOAT_EQ(uv.y, 0.4f);  // v counts up from the bottom: 1 - (2 + 10) / 20
  EXPECT_FLOAT_EQ(uv.z, 0.6f);
  EXPECT_FLOAT_EQ(uv.w, 0.9f);
  EXPECT_EQ(image.mainTexture(), texture);
  EXPECT_EQ(image.mesh().vertexCount(), 4);
  EXPECT_NEAR(image.mesh().CoveredArea(), 200 * 100, 1e-2f);

  image.setType(ImageType::Filled);
  image.setFillMethod(FillMethod::Horizontal);
  image.setFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image.fillAmount(), 1.0f);
  image.setFillAmount(0.25f);
  EXPECT_TRUE(image.verticesDirty());
  EXPECT_NEAR(image.mesh().CoveredArea(), 50 * 100, 1e-2f);
  EXPECT_FALSE(image.verticesDirty());
  image.setFillOrigin(3);  // horizontal fills have two origins
  EXPECT_EQ(image.fillOrigin(), 1);

  // A size change rebuilds the mesh in the frame's UI pass.
  const int builds = image.meshBuildCount();
  image.rectTransform()->setSizeDelta({400, 100});
  Frames();
  EXPECT_EQ(image.meshBuildCount(), builds + 1);
  EXPECT_NEAR(image.mesh().CoveredArea(), 100 * 100, 1e-2f);

  // With preserveAspect the 2:1 sprite fits inside a square, centred.
  image.setType(ImageType::Simple);
  image.setPreserveAspect(true);
  image.rectTransform()->setSizeDelta({100, 100});
  const auto& vertices = image.mesh().vertices();
  EXPECT_FLOAT_EQ(vertices[0].position.y, -25.0f);
  EXPECT_FLOAT_EQ(vertices[1].position.y, 25.0f);
}

}  // namespace
// A stretched image's size comes from its ancestors: the UI pass rebuilds its mesh when a
// parent's size changes or when it moves under another parent, and not in a frame in which no
// rectangle changed.
TEST_F(UiTest, MeshFollowsSizeChangesOfAncestorsAndIdleFramesBuildNothing) {
  Canvas& canvas = MakeCanvas();
  UIRect& small = MakeRect(canvas.transform(), "small", {100, 50});
  UIRect& large = MakeRect(canvas.transform(), "large", {300, 200});
  UIRect& rect = MakeRect(small, "fill", {0, 0}, {}, {0, 0}, {1, 1});
  Image& image = rect.sceneObject().AddComponent<Image>();
  Frames();
  EXPECT_NEAR(image.mesh().CoveredArea(), 100 * 50, 1e-2f);
  const int builds = image.meshBuildCount();
  Frames(3);
  EXPECT_EQ(image.meshBuildCount(), builds);

  small.setSizeDelta({120, 50});
  Frames();
  EXPECT_EQ(image.meshBuildCount(), builds + 1);
  EXPECT_NEAR(image.mesh().CoveredArea(), 120 * 50, 1e-2f);

  rect.SetParent(&large, false);
  Frames();
  EXPECT_EQ(image.meshBuildCount(), builds + 2);
  EXPECT_NEAR(image.mesh().CoveredArea(), 300 * 200, 1e-2f);
}

// The pass itself (no mesh() read in between) rebuilds exactly the graphics marked since the
// last frame: a recoloured one, and one enabled after the others had come to rest.
TEST_F(UiTest, TheUiPassRebuildsWhatWasMarkedAfterIdleFrames) {
  Canvas& canvas = MakeCanvas();
  Image& a = MakeImage(canvas.transform(), "a", {100, 50});
  Image& b = MakeImage(canvas.transform(), "b", {100, 50});
  Image& c = MakeImage(canvas.transform(), "c", {100, 50});
  c.setEnabled(false);
  Frames(3);
  const int builtA = a.meshBuildCount();
  const int builtB = b.meshBuildCount();
  const int builtC = c.meshBuildCount();

  a.setColor(Color(1, 0, 0, 1));
  Frames();
  EXPECT_EQ(a.meshBuildCount(), builtA + 1);
  EXPECT_EQ(b.meshBuildCount(), builtB);

  c.setEnabled(true);
  Frames();
  EXPECT_EQ(c.meshBuildCount(), builtC + 1);
  EXPECT_EQ(a.meshBuildCount(), builtA + 1);
  Frames(2);
  EXPECT_EQ(a.meshBuildCount() + b.meshBuildCount() + c.meshBuildCount(),
            builtA + builtB + builtC + 2);
}

}  // namespace engine::testing
