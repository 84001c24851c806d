// Render data that scripts and scene files hold: a skinned mesh's bones follow a clone, and a
// shader is one object per name.
#include <gtest/gtest.h>

#include "engine/base/base.h"
#include "engine/render/render_registration.h"
#include "engine/render/renderer.h"
#include "engine/render/shader.h"
#include "tests/support/context_fixture.h"

namespace engine {
namespace {

class RenderDataTest : public morna_test::EngineTest {
 protected:
  void SetUp() override { RegisterRenderComponents(); }
};

// Hip and knee lie below the body and are cloned with it; the fourth object lies outside.
// References into the cloned tree have to point at the copies, or moving the clone would bend the
// original's mesh.
TEST_F(RenderDataTest, ACloneOfASkinnedMeshDrivesTheClonesBones) {
  SceneObject& body = SceneObject::Create("body");
  SceneObject& hip = SceneObject::Create("hip", &body.transform());
  SceneObject& knee = SceneObject::Create("knee", &hip.transform());
  SceneObject& outside = SceneObject::Create("outside");
  auto& skin = body.AddComponent<SkinnedMeshRenderer>();
  skin.setRootBone(&hip.transform());
  skin.setBones({&hip.transform(), &knee.transform(), &outside.transform()});
  skin.setUpdateWhenOffscreen(true);

  SceneObject& copy = Instantiate(body);
  auto* copied = copy.GetComponent<SkinnedMeshRenderer>();
  ASSERT_NE(copied, nullptr);
  ASSERT_EQ(copied->bones().size(), 3u);
  // Looked up by path below the copy, so a reference that still pointed at the original hip would
  // not match.
  EXPECT_EQ(copied->rootBone(), copy.transform().Find("hip"));
  EXPECT_EQ(copied->bones()[1].get(), copy.transform().Find("hip/knee"));
  EXPECT_EQ(copied->bones()[2].get(), &outside.transform()) << "outside bones stay";
  EXPECT_TRUE(copied->updateWhenOffscreen());

  // The bone list keeps its entry after the destroy, so code that walks the bones has to ask
  // alive() first.
  knee.ScheduleDestroy();
  EXPECT_FALSE(skin.bones()[1].alive()) << "a destroyed bone reads as gone";
}

// The checks compare pointers, so two equal shaders in separate objects would fail. An empty name
// gives null.
TEST_F(RenderDataTest, AShaderIsOneObjectPerName) {
  const auto a = Shader::Find("UI/Default");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, Shader::Find("UI/Default"));
  EXPECT_NE(a, Shader::Find("UI/Other"));
  EXPECT_EQ(a->name(), "UI/Default");
  EXPECT_EQ(Shader::Find(""), nullptr);
}

}  // namespace
}  // namespace engine
