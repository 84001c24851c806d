// CUIList driven as a player drives it: pointers through the event system, the scroll view's
// own inertia, and the frame loop; the listener hears what a script would.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/log/log.h"
#include "tests/host/ui/list_fixture.h"
#include "tests/support/allocation_counter.h"

namespace host::testing {
namespace {

using engine::Vector2;
using Dir = CUIList::EDirection;
using Strings = std::vector<std::string>;
using Ints = std::vector<int>;

Ints Range(int from, int to) {
  Ints out;
  for (int i = from; i < to; ++i) {
    out.push_back(i);
  }
  return out;
}

TEST_F(ListTest, InitShowsTheItemsThatFitInsideTheViewAndParksOneMore) {
  Build();
  auto listener = InitList(100);
  EXPECT_EQ(listener->calls, (Strings{"show 0", "show 1", "show 2", "show 3"}));
  EXPECT_EQ(listener->shownNames, (Strings{"item0", "item1", "item2", "item3"}));
  EXPECT_EQ(listener->shownActive, (std::vector<bool>(4, false)))
      << "a clone is activated only after onItemShow";
  EXPECT_EQ(list->poolSize(), 5);
  EXPECT_EQ(list->hideList().size(), 1u);
  EXPECT_EQ(content->childCount(), 5u) << "one clone per pool slot, all under the content";
  EXPECT_FALSE(prefab->sceneObject().activeSelf());
  EXPECT_FLOAT_EQ(content->size().y, 100 * 100.0f);

  // Each clone sits in its slot, inside the view: item 0's top edge on the view's top edge.
  const auto view = content->parentRect()->worldCorners();
  for (const auto& entry : list->activeList()) {
    const engine::SceneObject& go = *entry.item->go;
    EXPECT_TRUE(go.activeSelf());
    EXPECT_FLOAT_EQ(entry.item->y, -(100.0f * static_cast<float>(entry.key) + 50.0f));
    EXPECT_FLOAT_EQ(go.transform().localPosition().y, entry.item->y);
    const auto corners = static_cast<engine::UIRect&>(go.transform()).worldCorners();
    EXPECT_LE(corners[1].y, view[1].y + 1e-3f) << go.name();
    EXPECT_GE(corners[0].y, view[0].y - 1e-3f) << go.name();
    EXPECT_FLOAT_EQ(corners[0].x, view[0].x);
  }
  EXPECT_FLOAT_EQ(list->activeList()[0].item->go->transform().position().y + 50.0f, view[1].y);
}

// The item count against the view: none, a fractional count, fewer items than fit.
TEST_F(ListTest, TheItemCountBoundsTheContentAndTheIndices) {
  struct Case {
    float num;
    float contentHeight;
    Ints atTop;
    Ints atEnd;
  };
  const Case cases[] = {
      {0.0f, 0.0f, {}, {}},
      {10.5f, 1050.0f, Range(0, 4), Range(6, 10)},  // 10 items, a content of 10.5 steps
      {3.0f, 300.0f, Range(0, 3), Range(0, 3)},     // the view is longer than all items
      {-4.0f, 0.0f, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.num);
    engine::Context context;
    host::HostContext hostContext;
    Build();
    auto listener = InitList(c.num);
    EXPECT_FLOAT_EQ(content->size().y, c.contentHeight);
    EXPECT_EQ(Shown(), c.atTop);
    Drag({0, 2000}, 10);  // a fling far past the end
    Frames(120);
    scroll->setVerticalNormalizedPosition(0.0f);
    Frames();
    EXPECT_EQ(Shown(), c.atEnd);
    EXPECT_LE(list->endIndex(), std::max(0, static_cast<int>(c.num)));
    for (const std::string& call : listener->calls) {
      EXPECT_LT(std::stoi(call.substr(5)), std::max(1, static_cast<int>(c.num))) << call;
    }
  }
}

// A scene whose rows have no length (a flat template, a spacing that eats the row): nothing
// can be placed, so nothing is shown and nothing divides by zero.
TEST_F(ListTest, RowsOfNoLengthShowNothing) {
  for (const ListSetup& s : {ListSetup{.item = {400, 0}}, ListSetup{.spacing = {0, -100}}}) {
    engine::Context context;
    host::HostContext hostContext;
    Build(s);
    auto listener = InitList(1e9f);
    EXPECT_LE(list->poolSize(), 2);
    Drag({0, 300}, 3);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(listener->calls.empty());
  }
}

TEST_F(ListTest, ScrollingHidesEachItemThatLeavesAndShowsEachThatEntersOnce) {
  Build({.inertia = false});
  auto listener = InitList(100);
  const CUIListItemPtr parked = list->hideList()[0];
  const CUIListItemPtr first = list->activeList()[0].item;
  listener->calls.clear();

  Drag({0, 100}, 4);  // one item up
  EXPECT_FLOAT_EQ(along(), 300.0f);
  // Item 4 enters after a quarter step, item 0 leaves at the full step.
  EXPECT_EQ(listener->calls, (Strings{"show 4", "hide 0"}));
  EXPECT_EQ(Shown(), Range(1, 5));
  EXPECT_EQ(list->activeList().back().item, parked) << "the parked clone is reused";
  EXPECT_EQ(list->hideList()[0], first);
  EXPECT_FALSE(first->go->activeSelf());

  listener->calls.clear();
  Drag({0, -100}, 4);  // and back
  EXPECT_EQ(listener->calls, (Strings{"show 0", "hide 4"}));

  // A long scroll: item k enters once and leaves once, in order; no clone is made.
  listener->calls.clear();
  Drag({0, 1000}, 40);
  Strings expected;
  for (int k = 0; k < 10; ++k) {
    expected.push_back("show " + std::to_string(k + 4));
    expected.push_back("hide " + std::to_string(k));
  }
  EXPECT_EQ(listener->calls, expected);
  EXPECT_EQ(content->childCount(), 5u);
}

TEST_F(ListTest, ASecondInitParksSilentlyAndShowsTheNewCount) {
  Build({.inertia = false});
  auto first = InitList(100);
  Drag({0, 150}, 3);  // items 1..5 in view: every clone is in use
  EXPECT_EQ(Shown(), Range(1, 6));
  int valueChanges = 0;
  list->BindValueChangedCallback([&] { ++valueChanges; });
  const std::size_t firstCalls = first->calls.size();

  auto second = InitList(50);
  EXPECT_EQ(first->calls.size(), firstCalls) << "no onItemHide for the first set";
  EXPECT_EQ(second->calls, (Strings{"show 1", "show 2", "show 3", "show 4", "show 5"}));
  EXPECT_EQ(content->childCount(), 5u) << "the parked clones are reused";
  EXPECT_FLOAT_EQ(content->size().y, 5000.0f);

  int scrollChanges = 0;
  scroll->onValueChanged().AddListener([&](Vector2) { ++scrollChanges; });
  valueChanges = 0;
  Drag({0, 50}, 5);
  EXPECT_GT(scrollChanges, 0);
  EXPECT_EQ(valueChanges, scrollChanges) << "one callback per change, however often Init ran";
  EXPECT_EQ(first->calls.size(), firstCalls);
}

// Throws the content with the pointer and lets inertia carry it; every frame the clones must
// show each data index of the visible range once, at the slot of their key.
void ExpectConsistent(const CUIList& list) {
  const int n = list.maxIndex();
  const bool vertical = list.direction() == Dir::Vertical;
  std::set<int> data;
  for (const auto& entry : list.activeList()) {
    EXPECT_TRUE(data.insert(entry.item->index % n).second) << "data " << entry.item->index % n;
    EXPECT_EQ(entry.item->index % n, entry.key % n);
    const engine::Vector3 at = entry.item->go->transform().localPosition();
    const float slot = 100.0f * static_cast<float>(entry.key) + 50.0f;
    EXPECT_FLOAT_EQ(vertical ? at.y : at.x, vertical ? -slot : slot);
  }
  std::set<int> range;
  for (int i = list.startIndex(); i < list.endIndex(); ++i) {
    range.insert(i % n);
  }
  EXPECT_EQ(data, range);
}

// Ten items of 100 in a 400 view, three copies. A throw each way (60 units a frame, then
// inertia) passes a wrap threshold; the wrap puts the content back between the thresholds
// (vertically by position, horizontally through the normalised position).
TEST_F(ListTest, AnEndlessListWrapsBackToItsMiddleCopyInBothDirections) {
  struct Case {
    Dir direction;
    float start;                 // the content's position along the axis after Init
    float throws[2];             // along the axis, in screen units
    float lowest, highest;       // the thresholds the visible position stays between
    float (*visible)(float at);  // the visible position for a content position
  };
  const Case cases[] = {
      {Dir::Vertical, 1200, {600, -300}, 600, 2000, [](float at) { return at - 200.0f; }},
      {Dir::Horizontal, -1200, {-300, 300}, 800, 2200, [](float at) { return -at; }},
  };
  for (const Case& c : cases) {
    engine::Context context;
    host::HostContext hostContext;
    const bool vertical = c.direction == Dir::Vertical;
    Build({.direction = c.direction,
           .item = vertical ? Vector2{400, 100} : Vector2{100, 400},
           .loop = true,
           .movement = engine::MovementType::Unrestricted});
    InitList(10);
    EXPECT_FLOAT_EQ(vertical ? content->size().y : content->size().x, 3000.0f);
    EXPECT_FLOAT_EQ(along(), c.start) << "the middle copy's first item at the leading edge";
    EXPECT_EQ(Shown(), Range(10, 14));
    for (const float throwBy : c.throws) {
      SCOPED_TRACE(::testing::Message() << static_cast<int>(c.direction) << " " << throwBy);
      Drag(vertical ? Vector2{0, throwBy} : Vector2{throwBy, 0}, 5);
      int wraps = 0;
      const auto moving = [&] {
        const Vector2 v = scroll->velocity();
        return (vertical ? v.y : v.x) != 0.0f;
      };
      for (int frame = 0; frame < 240 && moving(); ++frame) {
        const float before = along();
        Frames();
        // A wrap jumps against the motion by about one copy.
        if (std::fabs(along() - before) > 300.0f && (along() - before) * throwBy < 0.0f) {
          ++wraps;
          EXPECT_GE(c.visible(along()), c.lowest);
          EXPECT_LE(c.visible(along()), c.highest);
        }
        ExpectConsistent(*list);
      }
      EXPECT_GE(wraps, 1);
    }
  }
}

TEST_F(ListTest, AnEndlessListDraggedPastItsWrapFollowsTheFinger) {
  Build({.loop = true, .movement = engine::MovementType::Unrestricted, .inertia = false});
  InitList(10);
  // 1300 up from p = 1000: the wrap at p > 2000 puts it back by one copy, and the drag goes on
  // from there instead of pulling it past the wrap again each frame.
  engine::Input::Queue(engine::InputEvent::Down(kCentre));
  Frames();
  engine::Vector2 at = kCentre + Vector2{0, kDragThreshold};
  engine::Input::Queue(engine::InputEvent::Move(at));
  Frames();
  float lowest = along();
  for (int i = 0; i < 65; ++i) {
    at.y += 20.0f;
    engine::Input::Queue(engine::InputEvent::Move(at));
    Frames();
    lowest = std::min(lowest, along());
    ExpectConsistent(*list);
  }
  EXPECT_LT(lowest, 1250.0f) << "it wrapped";
  EXPECT_GT(along() - 200.0f, 1200.0f) << "and followed the finger after the wrap";
}

TEST_F(ListTest, AnEndlessRangeAcrossTheCopyBoundaryKeepsItsClones) {
  Build({.loop = true, .movement = engine::MovementType::Unrestricted, .inertia = false});
  auto listener = InitList(10);
  Drag({0, 650}, 13);  // keys 16..20: data 6..9 and 0
  EXPECT_EQ(list->startIndex(), 16);
  EXPECT_EQ(list->endIndex(), 21);
  listener->calls.clear();
  Drag({0, 100}, 4);
  EXPECT_EQ(listener->calls, (Strings{"hide 16", "show 21"}));
  ExpectConsistent(*list);
}

TEST_F(ListTest, AnEndlessListWithAVeryLongViewStopsAtFourCopies) {
  Build({.view = {400, 1000}, .loop = true});
  InitList(1);
  EXPECT_EQ(list->endIndex(), 4);
  ASSERT_EQ(list->activeList().size(), 1u) << "one data item, one clone";
  EXPECT_EQ(list->activeList()[0].key, 3);
}

TEST_F(ListTest, RollToIndexTweensTheAnchoredPositionWithinTheBounds) {
  struct Case {
    Dir direction;
    float num;
    int index;
    float expected;
  };
  const Case cases[] = {
      {Dir::Vertical, 100, 0, 200},         // the lower bound is half the view, not 0
      {Dir::Vertical, 100, 30, 3000},       //
      {Dir::Vertical, 100, 1000, 9600},     // content height minus the full view height
      {Dir::Vertical, 100, -5, 200},        //
      {Dir::Vertical, 2, 1, -200},          // content shorter than the view: the upper bound wins
      {Dir::Horizontal, 100, 0, -200},      // content's left edge on the view's left edge
      {Dir::Horizontal, 100, 30, -3000},    //
      {Dir::Horizontal, 100, 1000, -9800},  // content's right edge on the view's right edge
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.direction) << " " << c.index);
    engine::Context context;
    host::HostContext hostContext;
    const bool vertical = c.direction == Dir::Vertical;
    Build({.direction = c.direction,
           .item = vertical ? Vector2{400, 100} : Vector2{100, 400},
           .movement = engine::MovementType::Unrestricted});
    InitList(c.num);
    list->RollToIndex(c.index, 0.5f);
    EXPECT_TRUE(list->rollTweener().IsActive());
    Frames(40);
    EXPECT_FALSE(list->rollTweener().IsActive()) << "forgotten once complete";
    const Vector2 anchored = content->anchoredPosition();
    EXPECT_FLOAT_EQ(vertical ? anchored.y : anchored.x, c.expected);
    if (c.num == 100 && c.index == 30) {
      // The moves reached the list: the rows around item 30 are in view.
      EXPECT_EQ(Shown(), Range(28, 32));
    }
  }
}

TEST_F(ListTest, ANewRollToIndexReplacesTheRunningOne) {
  Build({.movement = engine::MovementType::Unrestricted});
  InitList(100);
  list->RollToIndex(30, 1.0f);
  Frames(10);
  const engine::Tween firstRoll = list->rollTweener();
  list->RollToIndex(0, 0.2f);
  EXPECT_FALSE(firstRoll.IsActive()) << "killed without completing";
  Frames(20);
  EXPECT_FLOAT_EQ(content->anchoredPosition().y, 200.0f);
  EXPECT_EQ(Shown(), Range(0, 4));
}

// A slow release of a snapping list (5 px a frame, 300 units a second, under the 500 that
// start a snap) snaps in the next frame: to the ceiling of the fractional position when moving
// towards later items, to the floor when moving back.
TEST_F(ListTest, AVerticalSnapGoesToTheNextItemBoundaryInTheDirectionOfTravel) {
  using Adsorb = CUIList::EAdsorbDirection;
  struct Case {
    float scrolled;
    float drag;
    float target;
    float duration;
    Adsorb direction;
  };
  const Case cases[] = {
      {0, 50, 300, 3.0f, Adsorb::PositiveDirection},     // T >= cy: |T - (cy - Hv/2 - Hp/2)|
      {300, -50, 400, 2.5f, Adsorb::NegativeDirection},  // T < cy: (Hv/2 + Hp/2)
      {0, 100, 300, 2.5f, Adsorb::PositiveDirection},    // T == cy takes the T >= cy formula
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.drag);
    engine::Context context;
    host::HostContext hostContext;
    m_Log.Clear();
    Build({.adsorb = true, .scrolled = c.scrolled});
    InitList(100);
    EXPECT_EQ(scroll->movementType(), engine::MovementType::Clamped);
    Drag({0, c.drag}, static_cast<int>(std::fabs(c.drag) / 5.0f), false);
    EXPECT_TRUE(list->isRolling());
    engine::Input::Queue(engine::InputEvent::Up(kCentre + Vector2{0, c.drag}));
    Frames();
    ASSERT_TRUE(list->moveAnim().IsActive());
    EXPECT_FALSE(list->isRolling());
    EXPECT_EQ(list->adsorbDirection(), c.direction);
    EXPECT_FLOAT_EQ(list->moveAnim().duration(), c.duration);
    EXPECT_EQ(scroll->velocity(), Vector2::Zero());
    EXPECT_EQ(m_Log.Count("list"), 1u) << "one info line: the name and the velocity";
    Frames(static_cast<int>(c.duration * 60.0f) + 2);
    EXPECT_FLOAT_EQ(along(), c.target);
    const int centred = static_cast<int>(c.target / 100.0f);
    for (const auto& entry : list->activeList()) {
      if (entry.key == centred) {
        EXPECT_FLOAT_EQ(entry.item->go->transform().position().y, kCentre.y)
            << "item " << centred << " centred in the view";
      }
    }
  }
}

TEST_F(ListTest, APressDuringASnapStopsIt) {
  Build({.adsorb = true});
  InitList(100);
  Drag({0, 50}, 10);
  ASSERT_TRUE(list->moveAnim().IsActive());
  Frames(30);
  Drag({0, 20}, 4, false);
  EXPECT_FALSE(list->moveAnim().IsActive());
}

TEST_F(ListTest, AHorizontalSnapFollowsWhereThePointerWasReleased) {
  using Adsorb = CUIList::EAdsorbDirection;
  // Content 450 scrolled; item width 100, view 400.
  struct Case {
    std::vector<float> moves;  // pointer x offsets after the press, one a frame
    float target;
    Adsorb direction;
  };
  const Case cases[] = {
      // Dragged left, towards later items (released left of the press): the ceiling.
      {{-10, -15, -20, -25, -30, -35, -40}, -500, Adsorb::PositiveDirection},
      // Out and back to the press point exactly: the floor.
      {{10, 15, 20, 25, 20, 15, 10, 5, 0}, -400, Adsorb::NegativeDirection},
  };
  for (const Case& c : cases) {
    engine::Context context;
    host::HostContext hostContext;
    Build({.direction = Dir::Horizontal, .item = {100, 400}, .adsorb = true, .scrolled = 250});
    InitList(100);
    engine::Input::Queue(engine::InputEvent::Down(kCentre));
    Frames();
    for (float x : c.moves) {
      engine::Input::Queue(engine::InputEvent::Move(kCentre + Vector2{x, 0}));
      Frames();
    }
    const float cx = along();
    engine::Input::Queue(engine::InputEvent::Up(kCentre + Vector2{c.moves.back(), 0}));
    Frames();
    EXPECT_EQ(list->adsorbDirection(), c.direction);
    ASSERT_TRUE(list->moveAnim().IsActive());
    EXPECT_FLOAT_EQ(list->moveAnim().duration(), std::fabs(c.target - cx) / 100.0f);
    Frames(60);
    EXPECT_FLOAT_EQ(along(), c.target);
  }
}

TEST_F(ListTest, ItemsNearTheViewCentreAreEnlarged) {
  Build({.scale = true, .scrolled = 50});
  list->setAdsorbRange(100);
  list->setAdsorbSize({0.5f, 1.0f});
  InitList(100);
  EXPECT_FLOAT_EQ(along(), 250.0f);
  // Compact placement: item centres on whole steps; the view's centre halfway between 2 and 3.
  ASSERT_EQ(Shown(), Range(1, 5));
  for (const auto& entry : list->activeList()) {
    const engine::Vector3 s = entry.item->go->transform().localScale();
    const bool near = entry.key == 2 || entry.key == 3;
    EXPECT_FLOAT_EQ(s.x, near ? 1.25f : 1.0f) << entry.key;
    EXPECT_FLOAT_EQ(s.y, near ? 1.5f : 1.0f) << entry.key;
    EXPECT_FLOAT_EQ(s.z, 1.0f);
  }
}

TEST_F(ListTest, InitFailsWithoutItsPartsAndTheListStaysInert) {
  const std::vector<std::string> parts = {"scv_view", "scv_content", "pfb_item", "scroll view"};
  for (const std::string& part : parts) {
    SCOPED_TRACE(part);
    engine::Context context;
    host::HostContext hostContext;
    Build();
    if (part == "scroll view") {
      scroll->ScheduleDestroy();
    } else {
      list->transform()
          .Find(part == "scv_view" ? "scv_view" : "scv_view/" + part)
          ->sceneObject()
          .ScheduleDestroy();
    }
    Frames();
    auto listener = std::make_shared<RecordingListener>();
    const engine::Status s = list->Init(10, listener);
    ASSERT_FALSE(s.ok());
    EXPECT_NE(s.error().find(part), std::string::npos) << s.error();
    list->RollToIndex(3, 0.1f);
    list->RefreshAllItem();
    Frames(10);
    EXPECT_TRUE(listener->calls.empty());
  }
}

TEST_F(ListTest, RefreshesAnnounceTheClonesInViewAgainAndAListenerIsOptional) {
  Build({.inertia = false});
  auto listener = InitList(100);
  listener->calls.clear();
  list->RefreshAllItem();
  list->RefreshItemByItem(2);
  list->RefreshItemByItem(99);  // not in view
  EXPECT_EQ(listener->calls, (Strings{"show 0", "show 1", "show 2", "show 3", "show 2"}));

  // Without a listener the clones are still placed and parked.
  ASSERT_TRUE(list->Init(100, nullptr).ok());
  list->RefreshAllItem();
  Drag({0, 100}, 4);
  EXPECT_EQ(Shown(), Range(1, 5));
  for (const auto& entry : list->activeList()) {
    EXPECT_TRUE(entry.item->go->activeSelf());
  }
  EXPECT_EQ(listener->calls.size(), 5u);
}

class ThrowingListener : public RecordingListener {
 public:
  void onItemShow(const CUIListItemPtr& item) override {
    RecordingListener::onItemShow(item);
    throw std::runtime_error("script broke");
  }
};

TEST_F(ListTest, AFailingListenerIsLoggedAndTheListGoesOn) {
  Build();
  auto listener = std::make_shared<ThrowingListener>();
  ASSERT_TRUE(list->Init(100, listener).ok());
  EXPECT_EQ(Shown(), Range(0, 4));
  EXPECT_EQ(m_Log.Count("CUIList 'list' onItemShow: script broke"), 4u);
  for (const auto& entry : list->activeList()) {
    EXPECT_TRUE(entry.item->go->activeSelf());
  }
}

}  // namespace
}  // namespace host::testing

namespace host::testing {
namespace {

// Once every clone exists, parking one and showing another on a scroll step allocates nothing
// (bench/host_ui measures the time of the same step).
TEST_F(ListTest, AScrollStepAllocatesNothingOnceTheClonesExist) {
  Build();
  class Quiet : public IUIListListening {
   public:
    void onItemShow(const CUIListItemPtr&) override { ++calls; }
    void onItemHide(const CUIListItemPtr&) override { ++calls; }
    void onItemRefresh(const CUIListItemPtr&) override {}
    int calls = 0;
  };
  auto quiet = std::make_shared<Quiet>();
  ASSERT_TRUE(list->Init(1000000, quiet).ok());
  const auto step = [&](int i) {
    content->setLocalPosition({0, 200.0f + 100.0f * static_cast<float>(500000 + i % 2), 0});
    list->Refresh();
  };
  for (int i = 0; i < 4; ++i) {
    step(i);
  }
  const int callsBefore = quiet->calls;
  const std::size_t before = morna_test::AllocationCount();
  for (int i = 0; i < 100; ++i) {
    step(i);
  }
  EXPECT_EQ(morna_test::AllocationCount() - before, 0u);
  EXPECT_EQ(quiet->calls - callsBefore, 200) << "one hide and one show a step";
}

}  // namespace
}  // namespace host::testing
