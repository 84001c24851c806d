#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/sprite.h"
#include "engine/assets/texture.h"
#include "engine/ui/event_system.h"
#include "host/ui/ui_alpha_raycast.h"
#include "tests/host/ui/ui_widget_fixture.h"

namespace host::testing {
namespace {

using engine::Rect;
using engine::Vector2;

// A texture from rows of alpha bytes, top row first (white in every other channel).
std::shared_ptr<engine::Texture> AlphaTexture(const std::vector<std::vector<std::uint8_t>>& rows,
                                              bool readable = true) {
  std::vector<std::uint8_t> rgba;
  for (const auto& row : rows) {
    for (const std::uint8_t a : row) {
      rgba.insert(rgba.end(), {255, 255, 255, a});
    }
  }
  return std::make_shared<engine::Texture>("atlas", static_cast<int>(rows.front().size()),
                                           static_cast<int>(rows.size()), std::move(rgba),
                                           readable);
}

class AlphaRaycastTest : public UiWidgetTest {
 protected:
  // A 100x100 image at the middle of the screen showing `rect` of `texture`, with the filter.
  void Show(const std::shared_ptr<engine::Texture>& texture, Rect rect) {
    image = &MakeImage("icon", {100, 100});
    image->setSprite(std::make_shared<engine::Sprite>("icon", texture, rect, Vector2{0.5f, 0.5f}));
    filter = &image->sceneObject().AddComponent<CUIAlphaIsAcceptRaycast>();
    Frames();
  }
  // Whether the event system's raycast hits the image at this offset from its centre.
  bool Hits(Vector2 offset) const {
    for (const engine::RaycastHit& hit : engine::EventSystem::RaycastAll(kCentre + offset)) {
      if (hit.graphic.get() == image) {
        return true;
      }
    }
    return false;
  }

  engine::Image* image = nullptr;
  CUIAlphaIsAcceptRaycast* filter = nullptr;
};

TEST_F(AlphaRaycastTest, AHitNeedsASampledAlphaAboveOneTenth) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> row;  // one row of alpha bytes; the centre samples between them
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"exactly 0.1: half way from 0 to 0.2", {0, 51}, false},
      {"0.11", {28, 28}, true},
      {"just below (25/255)", {25, 25}, false},
      {"just above (26/255)", {26, 26}, true},
      {"opaque", {255, 255}, true},
      {"clear", {0, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(AlphaTexture({c.row}), Rect(0, 0, 2, 1));
    EXPECT_EQ(Hits({0, 0}), c.accepted);
    engine::Destroy(image->sceneObject());
    Frames();
  }
  EXPECT_TRUE(m_Log->entries().empty());
}

TEST_F(AlphaRaycastTest, TheHitPointIsMappedIntoTheSpritesRegionOfTheAtlas) {
  // A 4x4 atlas whose top-left 2x2 block is opaque and the rest clear.
  const auto atlas = AlphaTexture({{255, 255, 0, 0}, {255, 255, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}});
  struct Case {
    const char* name;
    Rect region;  // in texels from the top-left corner of the atlas
    Vector2 offset;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"top-left region, centre", Rect(0, 0, 2, 2), {0, 0}, true},
      {"top-left region, lower right", Rect(0, 0, 2, 2), {25, -25}, true},
      {"top-left region, upper left", Rect(0, 0, 2, 2), {-25, 25}, true},
      {"top-right region", Rect(2, 0, 2, 2), {0, 0}, false},
      {"bottom-left region", Rect(0, 2, 2, 2), {0, 0}, false},
      {"whole atlas, upper left quarter", Rect(0, 0, 4, 4), {-25, 25}, true},
      {"whole atlas, lower left quarter", Rect(0, 0, 4, 4), {-25, -25}, false},
      {"whole atlas, upper right quarter", Rect(0, 0, 4, 4), {25, 25}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Show(atlas, c.region);
    EXPECT_EQ(Hits(c.offset), c.accepted);
    engine::Destroy(image->sceneObject());
    Frames();
  }
}

TEST_F(AlphaRaycastTest, AnUnreadableTextureIsReportedWithTheEnginesMessageAndAHint) {
  Show(AlphaTexture({{255, 255}}, false), Rect(0, 0, 2, 1));
  const auto entries = m_Log->entries();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].level, engine::LogLevel::Error);
  EXPECT_EQ(entries[0].message, "texture atlas is not readable");
  EXPECT_EQ(entries[1].level, engine::LogLevel::Error);
  EXPECT_EQ(entries[1].message, "This script need an Image with a readbale Texture2D to work.");

  // Its hit tests fail in the texture, which says so.
  m_Log.Clear();
  EXPECT_FALSE(Hits({0, 0}));
  EXPECT_TRUE(m_Log.Contains("texture atlas is not readable"));
}

TEST_F(AlphaRaycastTest, AnImageWithoutASpriteGetsOnlyTheHint) {
  image = &MakeImage("plain", {100, 100});
  image->sceneObject().AddComponent<CUIAlphaIsAcceptRaycast>();
  Frames();
  const auto entries = m_Log->entries();
  ASSERT_EQ(entries.size(), 1u);
  EXPECT_EQ(entries[0].message, "This script need an Image with a readbale Texture2D to work.");
  EXPECT_TRUE(Hits({0, 0}));  // nothing to test against: the plain rectangle takes hits
}

}  // namespace
}  // namespace host::testing
