// CUIText, CUICollider and ScrollViewNevigation in a running frame loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/base/reflector.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"
#include "host/ui/scroll_view_nevigation.h"
#include "host/ui/ui_collider.h"
#include "host/ui/ui_text.h"
#include "tests/host/ui/list_fixture.h"

namespace host::testing {
namespace {

using engine::Vector2;

// Takes the contexts, the log and the frame helpers from the list fixture but never calls Build;
// each test makes just the objects it needs.
class SmallPartsTest : public ListTest {
 protected:
  // A text source that answers "text<key>#<how many asks so far>".
  void CountingSource() {
    // The key is recorded before the size is read, so the first answer ends in "#1". Clearing
    // asked starts the numbering again.
    SetUiTextSource([this](int key) {
      asked.push_back(key);
      return "text" + std::to_string(key) + "#" + std::to_string(asked.size());
    });
  }
  std::vector<int> asked;
};

TEST_F(SmallPartsTest, ATextKeyBecomesTheScriptsTextOnceAndReadsZeroAfterwards) {
  CountingSource();
  struct Case {
    int editorKey;
    std::string shown;
  };
  // Key 0 means there is no key: the text set in the editor stays and the source is not asked.
  for (const Case& c : {Case{0, "editor text"}, Case{7, "text7#1"}}) {
    SCOPED_TRACE(c.editorKey);
    asked.clear();
    // A template as a scene file leaves it: the key only stored; the clone starts with it.
    engine::SceneObject& original = engine::SceneObject::Create("label");
    // The template goes inactive before it gets its component, and only the clone is activated.
    // With key 7 the source must therefore be asked exactly once, for the clone.
    original.SetActive(false);
    auto& text = original.AddComponent<CUIText>();
    text.setText("editor text");
    engine::FieldRecord fields;
    fields.Set("textKey", engine::FieldValue(c.editorKey));
    std::vector<std::string> errors;
    // Writing through the reflector only stores the key, as loading a scene does. setTextKey would
    // try to apply it at once.
    engine::Reflector writer = engine::Reflector::Writer(fields, errors);
    text.Reflect(writer);
    ASSERT_TRUE(errors.empty());
    engine::SceneObject& clone = engine::Instantiate(original);
    clone.SetActive(true);
    auto& started = *clone.GetComponent<CUIText>();
    EXPECT_EQ(started.textKey(), c.editorKey) << "nothing applied before the first frame";
    Frames();
    EXPECT_EQ(started.text(), c.shown);
    EXPECT_EQ(started.textKey(), 0);
    EXPECT_EQ(asked.size(), c.editorKey != 0 ? 1u : 0u);
  }
}

TEST_F(SmallPartsTest, WritingAKeyTwiceWhileRunningSetsTheTextTwice) {
  CountingSource();
  auto& text = engine::SceneObject::Create("label").AddComponent<CUIText>();
  Frames();
  text.setTextKey(5);
  EXPECT_EQ(text.text(), "text5#1");
  EXPECT_EQ(text.textKey(), 0);
  // The key went back to 0 after the first write, so the same 5 counts as a new request and the
  // source is asked again.
  text.setTextKey(5);
  EXPECT_EQ(text.text(), "text5#2");
  EXPECT_EQ(text.textKey(), 0);
  EXPECT_EQ(asked, (std::vector<int>{5, 5}));
}

TEST_F(SmallPartsTest, WithoutATextSourceTheKeyStaysPending) {
  auto& text = engine::SceneObject::Create("label").AddComponent<CUIText>();
  text.setText("kept");
  // With no source the attempt is logged as an error, the old text stays and the key is kept for a
  // later try.
  text.setTextKey(3);
  EXPECT_EQ(text.text(), "kept");
  EXPECT_EQ(text.textKey(), 3);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error, "CUIText Error : no text source for key 3"));
  CountingSource();
  Frames();  // Start applies it
  EXPECT_EQ(text.text(), "text3#1");
}

TEST_F(SmallPartsTest, AColliderCatchesHitsButDrawsNothing) {
  engine::SceneObject::Create("EventSystem").AddComponent<engine::EventSystem>();
  canvas = &engine::SceneObject::Create("Canvas").AddComponent<engine::Canvas>();
  // 200x200 around the centre reaches 100 to each side, so the ray 150 to the right passes it by.
  engine::UIRect& area = Rect(canvas->transform(), "area", {200, 200});
  auto& collider = area.sceneObject().AddComponent<CUICollider>();
  Frames();
  EXPECT_EQ(engine::EventSystem::Raycast(kCentre).object.get(), &area.sceneObject());
  EXPECT_EQ(engine::EventSystem::Raycast(kCentre + Vector2{150, 0}).object.get(), nullptr);
  engine::Input::Queue(engine::InputEvent::Down(kCentre));
  Frames();
  EXPECT_TRUE(engine::EventSystem::current()->IsPointerOverUI(0));
  // An empty mesh is what keeps the collider invisible, while the raycasts above still find it.
  EXPECT_EQ(collider.mesh().vertexCount(), 0);
  EXPECT_EQ(&collider.cachedSceneObject(), &area.sceneObject());
  EXPECT_EQ(&collider.cachedTransform(), &area);
}

// A 400x400 scroll view whose "Viewport/Content" holds 20 rows of 100 in a 2000 high content,
// scrolled to the top.
class NevigationTest : public SmallPartsTest {
 protected:
  void SetUp() override {
    canvas = &engine::SceneObject::Create("Canvas").AddComponent<engine::Canvas>();
    engine::UIRect& view = Rect(canvas->transform(), "scroll", {400, 400});
    viewport = &Rect(view, "Viewport", {400, 400});
    content = &Rect(*viewport, "Content", {400, 2000}, {0.5f, 1});
    // The content's pivot is on its top edge, so y = 200 puts that edge on the viewport's top,
    // half of 400 above its middle. Scrolled to the bottom it stands at 200 + (2000 - 400) = 1800.
    content->setLocalPosition({0, 200, 0});
    for (int i = 0; i < 20; ++i) {
      rows.push_back(
          &Rect(*content, "row" + std::to_string(i), {400, 100}, {0.5f, 0.5f}, {0.5f, 1}));
      // Measured from the content's top edge to the row's centre: row 0 is at -50, row 10 at
      // -1050, row 19 at -1950.
      rows.back()->setAnchoredPosition({0, -(50.0f + 100.0f * static_cast<float>(i))});
    }
    scroll = &view.sceneObject().AddComponent<engine::ScrollRect>();
    scroll->setViewport(viewport);
    scroll->setContent(content);
    nav = &view.sceneObject().AddComponent<ScrollViewNevigation>();
    Frames();
  }
  // In world units, which match screen pixels on this canvas, so it can be compared with kCentre.
  float RowCentreY(int i) const { return ScrollViewNevigation::WorldCenter(*rows[i]).y; }

  engine::UIRect* viewport = nullptr;
  std::vector<engine::UIRect*> rows;
  ScrollViewNevigation* nav = nullptr;
};

TEST_F(NevigationTest, ItFindsItsPartsAndBringsAnItemToTheMiddle) {
  EXPECT_EQ(nav->scrollRect(), scroll);
  EXPECT_EQ(nav->viewport(), viewport);
  EXPECT_EQ(nav->content(), content);

  nav->Nevigate(*rows[10]);
  // Row 10's centre lies 1050 below the content's top and the view's middle 200 below its own, so
  // the content must scroll 850 of its 1600. The normalized position is 1 at the top, hence the
  // subtraction.
  EXPECT_NEAR(nav->TargetFor(*rows[10]).y, 1.0f - 850.0f / 1600.0f, 1e-5f);
  Frames(24);
  EXPECT_GT(std::fabs(RowCentreY(10) - kCentre.y), 1.0f) << "still on the way at 0.4 s";
  Frames(26);
  EXPECT_NEAR(RowCentreY(10), kCentre.y, 0.05f);
  EXPECT_FLOAT_EQ(scroll->normalizedPosition().x, 0.0f) << "no room across: unchanged";

  // Already centred: the target is where it is, nothing moves.
  const float before = content->localPosition().y;
  EXPECT_NEAR(nav->TargetFor(*rows[10]).y, scroll->verticalNormalizedPosition(), 1e-5f);
  nav->Nevigate(*rows[10]);
  // Checked in each frame, because a move that went away and came back would pass a check made
  // only at the end.
  for (int frame = 0; frame < 50; ++frame) {
    Frames();
    EXPECT_NEAR(content->localPosition().y, before, 0.05f);
  }
}

TEST_F(NevigationTest, TheEndsClampSoTheItemStopsAsNearTheMiddleAsItCan) {
  // Centring row 19 would need a scroll of 1950 - 200 = 1750, but the range ends at 1600. The
  // target clamps to 0 and the row stops the missing 150 below the middle.
  nav->Nevigate(*rows[19]);
  EXPECT_FLOAT_EQ(nav->TargetFor(*rows[19]).y, 0.0f);
  Frames(60);
  EXPECT_NEAR(content->localPosition().y, 1800.0f, 0.05f) << "the content's bottom edge";
  EXPECT_NEAR(RowCentreY(19), kCentre.y - 150.0f, 0.05f);
  // The other end: row 0 would need 50 - 200 = -150, so the target clamps to 1 and the content
  // returns to its starting place.
  nav->Nevigate(*rows[0]);
  EXPECT_FLOAT_EQ(nav->TargetFor(*rows[0]).y, 1.0f);
  Frames(60);
  EXPECT_NEAR(content->localPosition().y, 200.0f, 0.05f);
}

TEST_F(NevigationTest, WithoutAScrollViewItSaysSo) {
  // This object has no scroll view, so the call ends in an error line that carries the object's
  // name.
  auto& lone = engine::SceneObject::Create("lone").AddComponent<ScrollViewNevigation>();
  Frames();
  lone.Nevigate(*rows[3]);
  EXPECT_TRUE(m_Log->Contains(engine::LogLevel::Error, "ScrollViewNevigation Error : 'lone'"));
}

}  // namespace
}  // namespace host::testing
