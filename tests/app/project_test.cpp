/*
 * Writes small project.json files into a scratch folder and checks what LoadProject makes of them.
 * The result holds either a config, whose fields are compared one by one, or an error text, which
 * must name the faulty part. Each Write replaces the previous file, so a test can load several
 * projects from the same folder in turn.
 */
#include "app/project.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"

namespace app {
namespace {

class ProjectTest : public ::testing::Test {
 protected:
  // The temporary stream is closed at the end of the statement, so the text is on disk before
  // LoadProject reads it. Opening it again truncates the old text.
  void Write(const std::string& text) { std::ofstream(dir_ / "project.json") << text; }
  morna_test::ScratchDir scratch_;
  std::filesystem::path dir_ = scratch_.path();
};

TEST_F(ProjectTest, ReadsEveryFieldAndDefaultsTheRest) {
  Write(R"({"name": "demo", "version": "1.2.0", "firstScene": "scenes/main.scene.json",
            "layers": ["Default", "UI"], "frameRate": 30,
            "screen": {"width": 720, "height": 1280}, "deviceModel": "Pixel", "language": "German"})");
  auto config = LoadProject(dir_);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->name, "demo");
  EXPECT_EQ(config->version, "1.2.0");
  EXPECT_EQ(config->firstScene, "scenes/main.scene.json");
  EXPECT_EQ(config->layers, (std::vector<std::string>{"Default", "UI"}));
  EXPECT_EQ(config->frameRate, 30);
  EXPECT_EQ(config->screenWidth, 720);
  EXPECT_EQ(config->screenHeight, 1280);
  EXPECT_EQ(config->deviceModel, "Pixel");
  EXPECT_EQ(config->language, "German");

  // With firstScene alone given, the rest comes from defaults: 45 frames per second, a width of
  // 1080, and the folder's own name as the project name.
  Write(R"({"firstScene": "a.json"})");
  config = LoadProject(dir_);
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->frameRate, 45);
  EXPECT_EQ(config->screenWidth, 1080);
  EXPECT_EQ(config->name, dir_.filename().string());
}

TEST_F(ProjectTest, BadProjectsGiveOneLineNamingTheProblem) {
  // The large numbers guard against silent narrowing. 4294967297 is 2^32 + 1 and would become a
  // plausible width of 1 if cut to 32 bits; 18446744073709551615 is 2^64 - 1 and would become -1.
  // 1e999 does not fit a double, so the whole file is refused as not a JSON object, with no field
  // named. 1e22 does fit a double, but is too large for an integer and gets the same message as
  // 30.7.
  const struct {
    const char* text;
    const char* mentions;
  } cases[] = {
      {"{", "not a JSON object"},
      {"[]", "not a JSON object"},
      {R"({"version": "1"})", "firstScene"},
      {R"({"firstScene": 3})", "firstScene"},
      {R"({"firstScene": "a", "frameRate": 0})", "frameRate"},
      {R"({"firstScene": "a", "screen": {"width": "wide"}})", "width"},
      {R"({"firstScene": "a", "screen": 5})", "screen"},
      {R"({"firstScene": "a", "frameRate": 1e999})", "project.json is not a JSON object"},
      {R"({"firstScene": "a", "frameRate": 30.7})", "\"frameRate\" must be a whole number"},
      {R"({"firstScene": "a", "frameRate": 1e22})", "\"frameRate\" must be a whole number"},
      {R"({"firstScene": "a", "frameRate": -1e22})", "\"frameRate\" must be a whole number"},
      {R"({"firstScene": "a", "frameRate": 18446744073709551615})", "\"frameRate\""},
      {R"({"firstScene": "a", "frameRate": 1001})", "\"frameRate\""},
      {R"({"firstScene": "a", "frameRate": "30"})", "\"frameRate\" has the wrong type"},
      {R"({"firstScene": "a", "screen": {"width": 4294967297}})", "\"screen.width\""},
      {R"({"firstScene": "a", "screen": {"height": 0.5}})", "\"screen.height\""},
      {R"({"firstScene": "a", "screen": {"height": -3}})", "\"screen.height\""},
  };
  for (const auto& c : cases) {
    Write(c.text);
    const auto config = LoadProject(dir_);
    EXPECT_FALSE(config) << c.text;
    const std::string& error = config.error();
    EXPECT_NE(error.find(c.mentions), std::string::npos) << error;
    // The message has to stay on one line, whatever the project text held.
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
  // A folder that does not exist gives an error naming the file, not an exception.
  const auto missing = LoadProject(dir_ / "nowhere");
  EXPECT_FALSE(missing);
  EXPECT_NE(missing.error().find("project.json"), std::string::npos);
}

TEST_F(ProjectTest, IgnoredLayerPairsNameLayersOfTheProject) {
  Write(R"({"firstScene": "a", "layers": ["Default", "Worker", "", "Door"],
            "ignoreLayerCollisions": [["Worker", "Worker"], ["Door", "Default"]]})");
  auto config = LoadProject(dir_);
  ASSERT_TRUE(config) << config.error();
  // Names become indexes into "layers", and the empty entry still takes up index 2, so Door is 3.
  // Pairs keep the order they were written in: ["Door", "Default"] gives {3, 0}, not {0, 3}. A
  // layer may also be paired with itself.
  EXPECT_EQ(config->ignoredLayerPairs, (std::vector<std::pair<int, int>>{{1, 1}, {3, 0}}));

  // The last case shows that an empty name does not select the unnamed entry, although "layers"
  // below does contain an empty string.
  const struct {
    const char* pairs;
    const char* mentions;
  } bad[] = {
      {R"("ignoreLayerCollisions": {"Worker": "Door"})", "list of [layer, layer] pairs"},
      {R"("ignoreLayerCollisions": [["Worker"]])", "list of [layer, layer] pairs"},
      {R"("ignoreLayerCollisions": [["Worker", 1]])", "list of [layer, layer] pairs"},
      {R"("ignoreLayerCollisions": [["Worker", "Ghost"]])", "no layer named \"Ghost\""},
      {R"("ignoreLayerCollisions": [["", "Worker"]])", "no layer named \"\""},
  };
  for (const auto& c : bad) {
    Write(std::string(R"({"firstScene": "a", "layers": ["Default", "Worker", ""], )") + c.pairs +
          "}");
    const auto result = LoadProject(dir_);
    ASSERT_FALSE(result) << c.pairs;
    EXPECT_NE(result.error().find(c.mentions), std::string::npos) << result.error();
  }
}

}  // namespace
}  // namespace app
