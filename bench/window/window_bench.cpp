// Drawing with the software renderer at 1280×720: the sample game's preparation panel (texts
// in the CJK font, a filled bar, a popup with two buttons), and 1,000 textured 64×64 images.
// The "uploads" counter is the number of texture uploads over the whole run: one per texture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/app/application.h"
#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/loop/runtime.h"
#include "engine/sdl/sdl_library.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_scaler.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/ui/text_metrics.h"
#include "engine/ui/ui_rect.h"
#include "engine/window/display.h"
#include "engine/window/font_library.h"
#include "engine/window/painter.h"
#include "engine/window/texture_cache.h"

namespace {

using namespace engine;

// The application's screen, the surface and the painter all take this one size.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

UIRect& Rect(Transform& parent, const char* name, Vector2 size, Vector2 position = {}) {
  UIRect& r = *SceneObject::Create(name, &parent).SetTransformType<UIRect>();
  r.setSizeDelta(size);
  r.setAnchoredPosition(position);
  return r;
}

Text& Label(Transform& parent, const char* name, Vector2 size, Vector2 position, const char* text,
            int fontSize) {
  Text& t = Rect(parent, name, size, position).sceneObject().AddComponent<Text>();
  t.setText(text);
  t.setFontSize(fontSize);
  t.setAlignment(TextAnchor::MiddleCenter);
  return t;
}

// Without the library no benchmark here can draw, so a failed load prints its error and ends the
// program with code 1.
const SdlLibrary& Sdl() {
  const Result<const SdlLibrary*> sdl = SdlLibrary::Get();
  if (!sdl) {
    std::fprintf(stderr, "%s\n", sdl.error().c_str());
    std::exit(1);
  }
  return **sdl;
}

// A software renderer into a 1280×720 surface, with the CJK font when it is installed.
struct Target {
  // Built before the caller makes its canvas, so the canvas is laid out for this screen size.
  Target() : sdl(Sdl()) {
    Application::setScreenSize(kWidth, kHeight);
    surface = sdl.CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, kTextureFormat);
    renderer = sdl.CreateSoftwareRenderer(surface);
    sdl.SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    fonts = std::make_shared<FontLibrary>(kDefaultFontFile);
    // When the font does not open, the text metrics stay as they were, and the painter still gets
    // the unopened library.
    if (fonts->Open()) {
      SetTextMetrics(fonts);
    }
    painter = std::make_unique<Painter>(sdl, renderer, kWidth, kHeight, fonts.get());
  }
  // The order matters: the painter uses the renderer, and the renderer draws into the surface, so
  // each goes before what it depends on. Left to the member destructors, the painter would outlive
  // both.
  ~Target() {
    painter.reset();
    sdl.DestroyRenderer(renderer);
    sdl.FreeSurface(surface);
  }
  const SdlLibrary& sdl;
  SDL_Surface* surface = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Declared before the painter, which holds a plain pointer to it, so the fonts are destroyed
  // after the painter.
  std::shared_ptr<FontLibrary> fonts;
  std::unique_ptr<Painter> painter;
};

// One step runs before the loop and none inside it, so the iterations time drawing without the
// per-frame update. The first DrawFrame is timed too, along with any uploads it makes.
void Run(benchmark::State& state, Target& target) {
  Runtime::Step(1.0 / 60.0);
  for (auto _ : state) {
    target.painter->DrawFrame();
    // Makes the compiler treat the written pixels as used, so the drawing cannot be dropped.
    benchmark::ClobberMemory();
  }
  // A total, not divided by the iterations: a value that grows with longer runs means textures are
  // being uploaded again.
  state.counters["uploads"] = static_cast<double>(target.painter->textures().uploadCount());
}

void BM_DrawPreparationPanel(benchmark::State& state) {
  // Declared before the target, so it is destroyed after it.
  Context context;
  Target target;
  Canvas& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
  // The panel's sizes and positions below are in these portrait units, which the scaler fits to
  // the 1280×720 screen.
  canvas.sceneObject().AddComponent<CanvasScaler>().setReferenceResolution({1080, 1920});
  UIRect& panel = Rect(canvas.transform(), "PreparePanel", {1080, 1920});
  Label(panel, "txt_versionName", {600, 60}, {0, -860}, "morna sample 1.0.0", 28);
  Label(panel, "txt_stepDesc", {900, 60}, {0, -640}, "正在检查资源更新，请稍候……", 36);
  UIRect& bar = Rect(panel, "sld_progressBar", {900, 40}, {0, -720});
  Image& fill = Rect(bar, "Fill", {900, 40}).sceneObject().AddComponent<Image>();
  fill.setColor(Color::FromRGBA32(0x3F, 0xA9, 0xF5));
  fill.setType(ImageType::Filled);
  fill.setFillMethod(FillMethod::Horizontal);
  fill.setFillAmount(0.6f);
  Label(bar, "txt_desc", {900, 40}, {}, "60%", 28);
  UIRect& popup = Rect(panel, "nod_versionUpdatePopup", {800, 500});
  popup.sceneObject().AddComponent<Image>().setColor(Color::FromRGBA32(0x20, 0x28, 0x30, 0xE0));
  Label(popup, "txt_versionUpdateTips", {700, 200}, {0, 80}, "发现新版本，是否前往商店更新？", 32);
  // The sign of x picks both the side and the caption. The centres are 240 units apart and the
  // buttons 200 wide, leaving a gap of 40.
  for (const auto& [name, x] : {std::pair{"btn_ok", 120.0f}, {"btn_cancel", -120.0f}}) {
    UIRect& button = Rect(popup, name, {200, 90}, {x, -150});
    button.sceneObject().AddComponent<Image>().setColor(Color::FromRGBA32(0x3F, 0xA9, 0xF5));
    Label(button, "txt_desc", {200, 90}, {}, x > 0 ? "确定" : "取消", 30);
  }
  Run(state, target);
}
BENCHMARK(BM_DrawPreparationPanel)->Unit(benchmark::kMillisecond);

void BM_Draw1000Images64(benchmark::State& state) {
  Context context;
  Target target;
  Canvas& canvas = SceneObject::Create("Canvas").AddComponent<Canvas>();
  std::vector<std::shared_ptr<Sprite>> sprites;
  for (int t = 0; t < 8; ++t) {
    std::vector<std::uint8_t> pixels(64 * 64 * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // The offset of 31 per texture makes the eight images differ: the first two bytes are 0 and
      // 7 for t = 0, and 31 and 38 for t = 1.
      pixels[i] = static_cast<std::uint8_t>((i * 7 + static_cast<std::size_t>(t) * 31) % 256);
    }
    auto texture = std::make_shared<Texture>("t", 64, 64, std::move(pixels), false);
    sprites.push_back(Sprite::WholeTexture("s", texture));
  }
  for (int i = 0; i < 1000; ++i) {
    // A grid of 40 columns and 25 rows: image 41 is in column 1, row 1, at (-570, -304). The
    // spacing of 30 by 26 is less than the image size of 64, so neighbours overlap.
    const float x = static_cast<float>(i % 40) * 30.0f - 600.0f;
    const float y = static_cast<float>(i / 40) * 26.0f - 330.0f;
    Image& image =
        Rect(canvas.transform(), "img", {64, 64}, {x, y}).sceneObject().AddComponent<Image>();
    // Neighbours in creation order use different textures, and each of the eight serves 125
    // images.
    image.setSprite(sprites[static_cast<std::size_t>(i) % sprites.size()]);
  }
  Run(state, target);
}
BENCHMARK(BM_Draw1000Images64)->Unit(benchmark::kMillisecond);

}  // namespace
