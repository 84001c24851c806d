// Shared set-up for the drawing tests: a fresh engine context with the engine's components, a
// small screen, a canvas to build on, and screenshots read back as pixels (row 0 at the top).
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/texture.h"
#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/files/read_file.h"
#include "engine/loop/loop.h"
#include "engine/render/render_registration.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_registration.h"
#include "engine/window/display.h"
#include "tests/support/log_capture.h"
#include "tests/support/scratch_dir.h"

namespace engine::testing {

// Channels are ints and not bytes, so they print as numbers and subtract without wrapping.
struct Rgba {
  int r = 0, g = 0, b = 0, a = 0;
};

// A decoded screenshot.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  Rgba At(int x, int y) const {
    // Four bytes per pixel, rows from the top: in a picture 400 wide, (5, 2) starts at byte (2 *
    // 400 + 5) * 4 = 3220. The caller must keep x in [0, width) and y in [0, height).
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(x)) *
                          4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
  }
  // Pixels inside [x0, x1) × [y0, y1) that differ from `background`.
  int CountNot(Rgba background, int x0, int y0, int x1, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        const Rgba p = At(x, y);
        // An exact comparison, unlike Near: a channel that is off by one already counts. Alpha is
        // left out.
        n += (p.r != background.r || p.g != background.g || p.b != background.b) ? 1 : 0;
      }
    }
    return n;
  }
};

// Decodes a screenshot file into plain pixels. Problems are recorded with ADD_FAILURE, since
// gtest's ASSERT macros cannot be used in a function that returns a value; the caller then gets an
// empty 0 × 0 picture and the test goes on.
inline Picture ReadPicture(const std::filesystem::path& file) {
  Picture picture;
  const auto bytes = ReadWholeFile(file);
  if (!bytes) {
    ADD_FAILURE() << "no picture " << file;
    return picture;
  }
  auto texture = Texture::Decode(
      "shot", {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()}, true);
  if (!texture) {
    ADD_FAILURE() << texture.error();
    return picture;
  }
  picture.width = (*texture)->width();
  picture.height = (*texture)->height();
  // Copied, so the picture does not depend on the texture, which is local to this function.
  picture.rgba.assign((*texture)->pixels().begin(), (*texture)->pixels().end());
  return picture;
}

// The tolerance applies to each colour channel by itself and alpha is ignored: with 3, a channel
// of 125 matches 128 but 124 does not.
inline bool Near(Rgba p, Rgba expected, int tolerance = 3) {
  return std::abs(p.r - expected.r) <= tolerance && std::abs(p.g - expected.g) <= tolerance &&
         std::abs(p.b - expected.b) <= tolerance;
}

inline std::ostream& operator<<(std::ostream& out, Rgba p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ", " << p.a << ")";
}

// Gives each test its own engine context, log capture and scratch folder. The fixed screen size is
// what the tests' numbers build on: the centre is (200, 150) and a canvas unit is one pixel.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr int kWidth = 400;
  static constexpr int kHeight = 300;

  void SetUp() override {
    // Emptied first, so that registrations from an earlier test do not mix with the ones made
    // here.
    ComponentRegistry::Clear();
    RegisterBaseComponents();
    RegisterUiComponents();
    RegisterRenderComponents();
    Application::setScreenSize(kWidth, kHeight);
  }

  // A screen-space canvas: 1 unit is 1 pixel, origin at the bottom-left corner.
  static Canvas& MakeCanvas() { return SceneObject::Create("Canvas").AddComponent<Canvas>(); }

  // Anchors and pivot keep their defaults, which centre the rectangle on its parent: below the
  // canvas, an anchoredPosition of (50, -25) puts the middle at (250, 125) from the bottom-left.
  static UIRect& MakeRect(Transform& parent, const std::string& name, Vector2 size,
                          Vector2 anchoredPosition = {}) {
    SceneObject& o = SceneObject::Create(name, &parent);
    UIRect& r = *o.SetTransformType<UIRect>();
    r.setSizeDelta(size);
    r.setAnchoredPosition(anchoredPosition);
    return r;
  }

  static Image& MakeImage(Transform& parent, const std::string& name, Vector2 size, Color color,
                          Vector2 anchoredPosition = {}) {
    Image& image =
        MakeRect(parent, name, size, anchoredPosition).sceneObject().AddComponent<Image>();
    image.setColor(color);
    return image;
  }

  // One frame, then the screenshot of it.
  Picture Shot(const std::string& name = "shot.png") {
    // The step comes first so that changes made since the last shot are in the saved picture.
    Runtime::Step(1.0 / 60.0);
    const auto file = m_Dir / name;
    const Status saved = display::SaveScreenshot(file);
    EXPECT_TRUE(saved) << saved.error();
    return ReadPicture(file);
  }

  // Looks for the file only; tests that need real glyphs skip themselves when it is absent.
  static bool HaveCjkFont() { return std::filesystem::exists(kDefaultFontFile); }

  // Declared first and therefore destroyed last, so the folder is still there while the context
  // shuts down.
  morna_test::ScratchDir m_Dir;
  morna_test::LogCapture m_Log;  // before the context: it also hears the teardown
  Context m_Context;
};

}  // namespace engine::testing
