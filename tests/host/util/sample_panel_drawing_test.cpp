// The sample game's preparation panel, loaded from its scene file and drawn headless: the
// progress bar's fill ends where the progress puts it, and the step text lies in its rectangle.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/app/application.h"
#include "engine/assets/texture.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/files/read_file.h"
#include "engine/serial/scene_file.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/window/display.h"
#include "host/script/host_setup.h"
#include "tests/support/host_fixture.h"
#include "tests/support/scratch_dir.h"

namespace host {
namespace {

constexpr int kWidth = 1080;
constexpr int kHeight = 1920;

class SamplePanelDrawingTest : public morna_test::HostTest {
 protected:
  void SetUp() override {
    engine::Application::setScreenSize(kWidth, kHeight);
    RegisterAllComponents();
    const std::filesystem::path scene =
        std::filesystem::path(MORNA_SOURCE_DIR) / "game/content/scenes/main.scene.json";
    engine::LoadResult loaded;
    engine::SceneManager::LoadScene("main",
                                    [&](engine::Scene&) { loaded = engine::LoadSceneFile(scene); });
    ASSERT_TRUE(loaded.ok);
  }

  template <class T>
  static T& Get(const char* path) {
    engine::SceneObject* object = engine::SceneObject::Find(path);
    EXPECT_NE(object, nullptr) << path;
    return *object->GetComponent<T>();
  }

  // The screenshot's pixels, RGBA from the top-left corner, with no frame stepped (so the
  // preparation sequence never starts and the panel shows exactly what the test set).
  std::shared_ptr<engine::Texture> Shot() {
    engine::Canvas::ForceUpdateCanvases();
    const auto file = m_Dir / "panel.png";
    EXPECT_TRUE(engine::display::SaveScreenshot(file));
    const auto bytes = engine::ReadWholeFile(file);
    auto texture = engine::Texture::Decode(
        "panel", {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, true);
    EXPECT_TRUE(texture) << texture.error();
    return *texture;
  }

  // A UI rectangle in screenshot pixels: x from the left, y from the top.
  struct Box {
    int x0, y0, x1, y1;
  };
  static Box ScreenBox(const char* path) {
    const auto corners = Get<engine::UIRect>(path).worldCorners();
    return {static_cast<int>(corners[0].x), kHeight - static_cast<int>(corners[1].y),
            static_cast<int>(corners[2].x), kHeight - static_cast<int>(corners[0].y)};
  }

  morna_test::ScratchDir m_Dir;
};

bool IsFill(engine::Color c) {
  return std::abs(c.r - 0x3F / 255.0f) < 0.02f && std::abs(c.g - 0xA9 / 255.0f) < 0.02f &&
         std::abs(c.b - 0xF5 / 255.0f) < 0.02f;
}

TEST_F(SamplePanelDrawingTest, ProgressFillEndsWhereTheProgressPutsIt) {
  const char* fillPath = "Canvas/PreparePanel/sld_progressBar/Fill Area/Fill";
  for (float progress : {0.25f, 0.7f}) {
    SCOPED_TRACE(progress);
    Get<engine::Image>(fillPath).setFillAmount(progress);
    const auto shot = Shot();
    const Box bar = ScreenBox(fillPath);
    const int y = (bar.y0 + bar.y1) / 2;
    const int end = bar.x0 + static_cast<int>(progress * static_cast<float>(bar.x1 - bar.x0));
    EXPECT_TRUE(IsFill(shot->GetPixel(std::max(bar.x0 + 2, 2), y)));
    EXPECT_TRUE(IsFill(shot->GetPixel(end - 3, y)));
    EXPECT_FALSE(IsFill(shot->GetPixel(end + 3, y)));
  }
}

TEST_F(SamplePanelDrawingTest, StepTextIsDrawnInsideItsRectangle) {
  const char* stepPath = "Canvas/PreparePanel/txt_stepDesc";
  Get<engine::Text>(stepPath).setText("正在检查资源更新");
  const auto shot = Shot();
  const Box box = ScreenBox(stepPath);
  auto lit = [&](int x, int y) {
    const engine::Color c = shot->GetPixel(x, y);
    return c.r > 0.5f && c.g > 0.5f && c.b > 0.5f;
  };
  int inside = 0, outside = 0;
  for (int y = box.y0 - 30; y < box.y1 + 30; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      const bool in = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
      (in ? inside : outside) += lit(x, y) ? 1 : 0;
    }
  }
  EXPECT_GT(inside, 500);
  EXPECT_EQ(outside, 0);
}

}  // namespace
}  // namespace host
