#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_process.h"
#include "tests/support/scratch_dir.h"

namespace {

using testsupport::RunProcess;
using testsupport::ShellQuote;

struct Rgb {
  int r = 0, g = 0, b = 0;
};

// A PNG read back; pixels addressed from the top-left corner.
struct Png {
  int width = 0, height = 0;
  std::vector<unsigned char> rgba;
  Rgb At(int x, int y) const {
    const auto i = static_cast<std::size_t>((y * width + x) * 4);
    return {rgba[i], rgba[i + 1], rgba[i + 2]};
  }
  template <class Pred>
  int Count(int x0, int y0, int x1, int y1, Pred pred) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
      for (int x = x0; x < x1; ++x) {
        n += pred(At(x, y)) ? 1 : 0;
      }
    }
    return n;
  }
};

Png ReadPng(const std::filesystem::path& file) {
  Png png;
  int channels = 0;
  unsigned char* data = stbi_load(file.string().c_str(), &png.width, &png.height, &channels, 4);
  if (data == nullptr) {
    ADD_FAILURE() << "no picture at " << file;
    return png;
  }
  png.rgba.assign(data, data + static_cast<std::size_t>(png.width * png.height * 4));
  stbi_image_free(data);
  return png;
}

std::ostream& operator<<(std::ostream& out, Rgb p) {
  return out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
}

// The clicked button: green under the button's own tint.
bool IsGreen(Rgb p) {
  return p.g > 200 && p.r < 30 && p.b < 30;
}

bool Near(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) <= 3 && std::abs(a.g - b.g) <= 3 && std::abs(a.b - b.b) <= 3;
}

// A small game of 400 × 300 pixels: a button in the middle that turns green when clicked.
class WindowRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "game");
    std::filesystem::create_directories(root_ / "storage" / "morna" / "lua");
    WriteProject(400, 300);
    std::ofstream(root_ / "game" / "main.json") << R"({"objects": [
      {"name": "EventSystem", "components": [{"type": "EventSystem"}]},
      {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "btn_ok", "components": [
          {"type": "UIRect", "sizeDelta": [100, 60]},
          {"type": "Image", "color": "#FF0000"}, {"type": "Button"}]}]}]})";
    std::ofstream(root_ / "storage" / "morna" / "lua" / "luaMain.lua") << R"(
configMgr = {}
luaMain = {}
function luaMain:init()
  local button = engine.SceneObject.Find("Canvas/btn_ok")
  button:GetComponent("Button").onClick:AddListener(function()
    print("clicked in frame " .. engine.Time.frameCount)
    button:GetComponent("Image").color = engine.Color.new(0, 1, 0, 1)
  end)
end
function luaMain:onUpdate() end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)";
    std::ofstream(root_ / "clicks.json")
        << R"({"events": [{"frame": 3, "type": "down", "path": "Canvas/btn_ok"},
                          {"frame": 4, "type": "up", "path": "Canvas/btn_ok"}]})";
  }

  void WriteProject(int width, int height) {
    std::ofstream(root_ / "game" / "project.json")
        << R"({"name": "window-e2e", "firstScene": "main.json", "screen": {"width": )" << width
        << R"(, "height": )" << height << "}}";
  }

  std::string Command(const std::string& extra) const {
    return std::string(MORNA_BINARY_DIR) + "/morna run " + ShellQuote((root_ / "game").string()) +
           " --storage " + ShellQuote((root_ / "storage").string()) + " --dt 0.02 " + extra;
  }

  testsupport::ProcessResult Run(const std::string& extra) const {
    return RunProcess(Command(extra));
  }

  std::string Path(const std::string& name) const { return ShellQuote((root_ / name).string()); }

  morna_test::ScratchDir scratch_;
  std::filesystem::path root_ = scratch_.path();
};

TEST_F(WindowRunTest, HeadlessScreenshotShowsTheClickedButton) {
  auto result =
      Run("--frames 20 --input " + Path("clicks.json") + " --screenshot " + Path("shot.png"));
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_NE(result.errors.find("info: clicked in frame 4"), std::string::npos) << result.errors;
  const Png png = ReadPng(root_ / "shot.png");
  ASSERT_EQ(png.width, 400);
  ASSERT_EQ(png.height, 300);
  EXPECT_TRUE(IsGreen(png.At(200, 150))) << png.At(200, 150);
  EXPECT_TRUE(IsGreen(png.At(155, 125))) << png.At(155, 125);
  EXPECT_TRUE(Near(png.At(145, 150), {0, 0, 0}));
}

TEST_F(WindowRunTest, ScreenSizesOfZeroAreRefusedAtStart) {
  auto flag = Run("--frames 2 --screen 0x300 --screenshot " + Path("never.png"));
  EXPECT_NE(flag.exitCode, 0);
  EXPECT_NE(flag.errors.find("--screen"), std::string::npos) << flag.errors;
  WriteProject(0, 300);
  auto project = Run("--frames 2 --screenshot " + Path("never.png"));
  EXPECT_NE(project.exitCode, 0);
  EXPECT_NE(project.errors.find("error: "), std::string::npos) << project.errors;
  EXPECT_FALSE(std::filesystem::exists(root_ / "never.png"));
}

TEST_F(WindowRunTest, AMissingFontIsOneErrorAndTheRunGoesOn) {
  auto result = Run("--frames 5 --font " + Path("nofont.ttf") + " --screenshot " + Path("s.png"));
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  std::size_t count = 0;
  for (std::size_t at = result.errors.find("cannot open the font"); at != std::string::npos;
       at = result.errors.find("cannot open the font", at + 1)) {
    ++count;
  }
  EXPECT_EQ(count, 1u) << result.errors;
  const Rgb button = ReadPng(root_ / "s.png").At(200, 150);
  EXPECT_TRUE(button.r > 200 && button.g < 30) << button;
}

// The dynamic loader's own log (LD_DEBUG=files) names every library the process maps: a run
// that draws nothing maps no window, font or display library at all, and a screenshot run
// loads SDL2 and SDL2_ttf on its own (dynamically, not as libraries morna was linked with).
TEST_F(WindowRunTest, OnlyARunThatDrawsLoadsTheWindowLibraries) {
  auto headless = RunProcess("LD_DEBUG=files " + Command("--frames 5"));
  ASSERT_EQ(headless.exitCode, 0) << headless.errors;
  ASSERT_NE(headless.errors.find("file="), std::string::npos) << "no loader log";
  for (const char* library : {"libSDL2", "libfreetype", "libharfbuzz", "libX11"}) {
    EXPECT_EQ(headless.errors.find(library), std::string::npos) << library;
  }
  auto drawing =
      RunProcess("LD_DEBUG=files " + Command("--frames 5 --screenshot " + Path("d.png")));
  ASSERT_EQ(drawing.exitCode, 0) << drawing.errors;
  EXPECT_TRUE(std::filesystem::exists(root_ / "d.png"));
  for (const char* library : {"file=libSDL2-2.0.so.0", "file=libSDL2_ttf-2.0.so.0"}) {
    const std::size_t at = drawing.errors.find(library);
    ASSERT_NE(at, std::string::npos) << library;
    const std::size_t end = drawing.errors.find('\n', at);
    EXPECT_NE(drawing.errors.substr(at, end - at).find("dynamically loaded"), std::string::npos)
        << drawing.errors.substr(at, end - at);
  }
}

// A library that cannot be loaded (here the real file hidden behind an empty one, in a private
// mount namespace) stops a drawing run at start with one error line, before any frame.
TEST_F(WindowRunTest, AMissingWindowLibraryIsOneErrorAtStart) {
  if (std::system("unshare -r -m true >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "no private mount namespaces here";
  }
  for (const char* soname : {"libSDL2-2.0.so.0", "libSDL2_ttf-2.0.so.0"}) {
    SCOPED_TRACE(soname);
    const std::string hide = std::string("lib=$(readlink -f /usr/lib/x86_64-linux-gnu/") + soname +
                             ") && mount --bind /dev/null \"$lib\" && ";
    auto result =
        RunProcess("unshare -r -m sh -c " +
                   ShellQuote(hide + Command("--frames 3 --screenshot " + Path("x.png"))));
    EXPECT_NE(result.exitCode, 0) << result.errors;
    const std::size_t at = result.errors.find(std::string("error: cannot draw"));
    ASSERT_NE(at, std::string::npos) << result.errors;
    EXPECT_NE(result.errors.find(soname, at), std::string::npos) << result.errors;
    EXPECT_EQ(result.errors.find("error: ", at + 1), std::string::npos) << result.errors;
    EXPECT_FALSE(std::filesystem::exists(root_ / "x.png"));
  }
}

TEST_F(WindowRunTest, ConsoleOpenedAfterAnErrorShowsTheEntryInRed) {
  std::ofstream(root_ / "game" / "main.json") << R"({"objects": [
    {"name": "Main", "components": [{"type": "CMain"}, {"type": "CFrameworkAutoStart"}]},
    {"name": "Diagnostics", "components": [{"type": "CVeltrixDebugConsole"}]}]})";
  std::ofstream(root_ / "storage" / "morna" / "lua" / "luaMain.lua") << R"(
configMgr = {}
luaMain = {}
function luaMain:init() end
function luaMain:onUpdate()
  if engine.Time.frameCount == 2 then error("broken on purpose") end
end
function luaMain:onCoUpdate() end
function luaMain:onFixedUpdate() end
function luaMain:onLateUpdate() end
)";
  // On an 800 × 1000 screen the console is the top 500 pixels; "打开控制台" is the 200 × 200
  // button at the top-left corner (x 100, y 900 from the bottom).
  WriteProject(800, 1000);
  std::ofstream(root_ / "open.json")
      << R"({"events": [{"frame": 4, "type": "click", "x": 100, "y": 900}]})";
  auto result = Run("--frames 8 --input " + Path("open.json") + " --screenshot " + Path("c.png"));
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  ASSERT_NE(result.errors.find("broken on purpose"), std::string::npos) << result.errors;
  const Png png = ReadPng(root_ / "c.png");
  ASSERT_EQ(png.height, 1000);
  auto red = [](Rgb p) { return p.r > 150 && p.g < 90 && p.b < 90; };
  // The entry lies in the scroll view below the row of buttons, inside the window.
  EXPECT_GT(png.Count(0, 250, 800, 500, red), 50);
  EXPECT_EQ(png.Count(0, 505, 800, 1000, red), 0);
  // The window's background covers the top half, and nothing of it lies below.
  EXPECT_FALSE(Near(png.At(790, 300), {0, 0, 0}));
  EXPECT_TRUE(Near(png.At(790, 900), {0, 0, 0}));
}

TEST_F(WindowRunTest, AWindowUnderXvfbShowsWhatTheHeadlessRunDraws) {
  if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0) {
    GTEST_SKIP() << "xvfb-run is not installed";
  }
  const std::string args = "--frames 20 --input " + Path("clicks.json") + " --screenshot ";
  auto headless = Run(args + Path("headless.png"));
  ASSERT_EQ(headless.exitCode, 0) << headless.errors;
  // The X11 and D-Bus client libraries keep allocations of their own to the end of the process;
  // a sanitizer build would report them as leaks of the window run. Leak checking of our drawing
  // code is done by the headless runs, which share it.
  auto window = RunProcess(
      "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" "
      "xvfb-run -a -s '-screen 0 1024x768x24' " +
      Command("--window " + args + Path("window.png")));
  ASSERT_EQ(window.exitCode, 0) << window.errors;
  EXPECT_NE(window.errors.find("info: clicked in frame 4"), std::string::npos) << window.errors;
  const Png a = ReadPng(root_ / "headless.png");
  const Png b = ReadPng(root_ / "window.png");
  ASSERT_EQ(a.width, b.width);
  ASSERT_EQ(a.height, b.height);
  for (const auto& [x, y] : {std::pair{200, 150}, {155, 125}, {145, 150}, {10, 10}, {399, 299}}) {
    EXPECT_TRUE(Near(a.At(x, y), b.At(x, y))) << x << "," << y;
  }
  EXPECT_TRUE(IsGreen(b.At(200, 150))) << b.At(200, 150);
}

}  // namespace
