/*
 * Checks cameras and renderer materials on a fixed 1000 by 500 screen, against values worked out
 * by hand. Cameras are tested for the mapping between world and screen in both directions, and for
 * which of several counts as the main one. Renderers are tested for when a shared material is
 * copied, since a change made through one renderer must not show on the others that share it.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/app/application.h"
#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/render/camera.h"
#include "engine/render/render_registration.h"
#include "engine/render/renderer.h"
#include "tests/support/context_fixture.h"

namespace engine {
namespace {

class RenderTest : public morna_test::EngineTest {
 protected:
  void SetUp() override {
    // The pixel values expected below follow from this size and its 2:1 aspect.
    Application::setScreenSize(1000, 500);
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    RegisterRenderComponents();
  }
  static Camera& MakeCamera(const char* name, Vector3 position) {
    SceneObject& o = SceneObject::Create(name);
    o.transform().setPosition(position);
    return o.AddComponent<Camera>();
  }
};

void ExpectNear(Vector3 a, Vector3 b) {
  EXPECT_NEAR(a.x, b.x, 1e-3f) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.y, b.y, 1e-3f) << a.ToString() << " vs " << b.ToString();
  EXPECT_NEAR(a.z, b.z, 1e-3f) << a.ToString() << " vs " << b.ToString();
}

// Each pair is checked both ways, which works because the screen point carries the distance along
// the view in z; x and y alone would not fix a world point.
TEST_F(RenderTest, CameraMapsWorldPointsToScreenPixelsAndBack) {
  // Orthographic size 5 on a 2:1 screen: the view is 20 x 10 world units.
  Camera& ortho = MakeCamera("Ortho", {1, 2, -10});
  Camera& persp = MakeCamera("Persp", {0, 0, 0});
  persp.setOrthographic(false);
  persp.setFieldOfView(90);
  struct Case {
    Camera* camera;
    Vector3 world, screen;
  };
  // The point (6, 2, 0) is 5 units right of the first camera, half of its half width of 10, so x
  // is 500 + 250 = 750. It lies 10 in front, which is z. In perspective, (-4, 2, 4) is half of the
  // half width 8 to the left and half of the half height 4 up: 250 and 375.
  const Case cases[] = {
      {&ortho, {1, 2, 0}, {500, 250, 10}},
      {&ortho, {11, 7, 5}, {1000, 500, 15}},
      {&ortho, {-9, -3, 0}, {0, 0, 10}},
      {&ortho, {6, 2, 0}, {750, 250, 10}},
      // 90 degrees: at distance 4 the view is 8 high and 16 wide.
      {&persp, {0, 0, 4}, {500, 250, 4}},
      {&persp, {8, 4, 4}, {1000, 500, 4}},
      {&persp, {-4, 2, 4}, {250, 375, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world.ToString());
    ExpectNear(c.camera->WorldToScreenPoint(c.world), c.screen);
    ExpectNear(c.camera->ScreenToWorldPoint(c.screen), c.world);
  }
  EXPECT_FLOAT_EQ(ortho.aspect(), 2.0f);

  // A turned camera: looking down -x (rotated 90 degrees left about y), screen right is +z.
  ortho.transform().setRotation(Quaternion::Euler(0, -90, 0));
  ortho.transform().setPosition({0, 0, 0});
  // The point lies 3 ahead along -x and 10 along +z, the full half width, so it lands on the right
  // edge at depth 3.
  ExpectNear(ortho.WorldToScreenPoint({-3, 0, 10}), {1000, 250, 3});
  const Ray ray = ortho.ScreenPointToRay({500, 250});
  ExpectNear(ray.direction, {-1, 0, 0});
}

TEST_F(RenderTest, MainCameraIsTheMarkedOneElseTheLowestDepth) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera& a = MakeCamera("A", {});
  Camera& b = MakeCamera("B", {});
  a.setDepth(1);
  b.setDepth(-1);
  EXPECT_EQ(Camera::main(), &b);
  a.setIsMain(true);
  EXPECT_EQ(Camera::main(), &a);
  // A disabled camera is passed over even when it is marked, and it leaves the list of cameras.
  // Deactivating the scene object has the same effect on the other one below.
  a.setEnabled(false);
  EXPECT_EQ(Camera::main(), &b);
  EXPECT_EQ(Camera::allCameras().size(), 1u);
  b.sceneObject().SetActive(false);
  EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(RenderTest, ARendererCopiesItsSharedMaterialOnceOnFirstAccess) {
  auto shared = std::make_shared<Material>("tree_dayAndNight", "Custom/Tree");
  shared->SetColor("_Color", Color::White());
  shared->setRenderQueue(2000);
  MeshRenderer& a = SceneObject::Create("A").AddComponent<MeshRenderer>();
  SpriteRenderer& b = SceneObject::Create("B").AddComponent<SpriteRenderer>();
  a.setSharedMaterial(shared);
  b.setSharedMaterial(shared);

  EXPECT_EQ(a.sharedMaterial(), shared);  // reading the shared one copies nothing
  // The first call to material() makes the copy and puts it in the place of the shared one, so
  // sharedMaterial() returns the copy from then on.
  const std::shared_ptr<Material> own = a.material();
  EXPECT_NE(own, shared);
  EXPECT_EQ(a.material(), own);  // once
  EXPECT_EQ(a.sharedMaterial(), own);
  EXPECT_TRUE(a.hasOwnMaterial());
  EXPECT_EQ(own->name(), "tree_dayAndNight");
  EXPECT_EQ(own->shaderName(), "Custom/Tree");

  // Edits to the copy must reach neither the shared material nor the second renderer, which still
  // uses it.
  own->SetColor("_Color", Color::Red());
  own->setRenderQueue(3100);
  EXPECT_EQ(shared->GetColor("_Color"), Color::White());
  EXPECT_EQ(shared->renderQueue(), 2000);
  EXPECT_EQ(b.sharedMaterial(), shared);

  // A new shared material is copied again on the next access; an assigned one is used as is.
  auto other = std::make_shared<Material>("other", "UI/Default");
  // Setting a shared material drops the renderer's own copy, so the next material() call copies
  // again.
  a.setSharedMaterial(other);
  EXPECT_FALSE(a.hasOwnMaterial());
  EXPECT_NE(a.material(), other);
  b.setMaterial(other);
  EXPECT_EQ(b.material(), other);
  // With no material set there is nothing to copy, so the result is null and callers have to check
  // for it.
  EXPECT_EQ(SceneObject::Create("C").AddComponent<MeshRenderer>().material(), nullptr);
}

}  // namespace
}  // namespace engine
