/*
 * Checks geometry, hierarchy search, layer masks, language choice, network state and the touch
 * query against small tables and hand-built scenes. The geometry and layer tests depend on their
 * arguments alone and run without a context; the others take a fresh engine context per test,
 * because they create scene objects or set application and preference state. The touch query is
 * plugged in and taken out by its own test.
 */
#include <gtest/gtest.h>

#include "engine/app/application.h"
#include "engine/base/scene.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/prefs/prefs.h"
#include "host/util/ui_touch_query.h"
#include "host/util/utility.h"
#include "tests/support/context_fixture.h"

namespace host {
namespace {

using engine::Vector3;

// A crossing must lie strictly inside both segments: touching at an end point, collinear overlap
// and a zero-length segment all count as none. In the off-centre row the second segment runs from
// y = -1 to y = 3 at x = 1 and meets y = 0 a quarter of the way along, at (1, 0, 0).
TEST(UtilityGeometry, SegmentIntersectionTable) {
  struct Case {
    const char* what;
    Vector3 a, b, c, d;
    bool crosses;
    Vector3 at;
  };
  const Case cases[] = {
      {"crossing diagonals", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {2, 0, 0}, true, {1, 1, 0}},
      {"off-centre crossing", {0, 0, 0}, {4, 0, 0}, {1, -1, 0}, {1, 3, 0}, true, {1, 0, 0}},
      {"crossing in a tilted plane", {0, 0, 0}, {2, 2, 2}, {0, 2, 2}, {2, 0, 0}, true, {1, 1, 1}},
      {"end point on the other segment", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {1, 1, 0}, false, {}},
      {"touching at end points", {0, 0, 0}, {1, 1, 0}, {1, 1, 0}, {2, 0, 0}, false, {}},
      {"out of the plane", {0, 0, 0}, {2, 2, 0}, {0, 2, 0}, {0, 2, 1}, false, {}},
      {"parallel", {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, {2, 1, 0}, false, {}},
      {"collinear overlap", {0, 0, 0}, {2, 0, 0}, {1, 0, 0}, {3, 0, 0}, false, {}},
      {"zero-length segment", {1, 1, 0}, {1, 1, 0}, {0, 2, 0}, {2, 0, 0}, false, {}},
      {"lines cross outside the segments", {0, 0, 0}, {1, 1, 0}, {3, 0, 0}, {4, -1, 0}, false, {}},
      {"boxes overlap, segments do not",
       {0, 0, 0},
       {2, 2, 0},
       {1.5f, 0, 0},
       {2, 0.5f, 0},
       false,
       {}},
  };
  for (const Case& c : cases) {
    // Starts at a value that no row expects, which shows that the function writes the point
    // itself, on failure too.
    Vector3 out(9, 9, 9);
    EXPECT_EQ(CUtility::TryGetIntersectPoint(c.a, c.b, c.c, c.d, out), c.crosses) << c.what;
    EXPECT_TRUE(engine::ApproxEqual(out, c.at)) << c.what << ": " << out.ToString();
  }
}

class UtilitySceneTest : public morna_test::EngineTest {};

// Neither child of root is called "X", so the search enters first and compares its own children
// before it enters notX: grandchild is found ahead of deep, although notX was created earlier. The
// path "notX/X" matches relative to first, not to root.
TEST_F(UtilitySceneTest, FindTestsEachLevelsChildrenBeforeAnySubtree) {
  using engine::SceneObject;
  SceneObject& root = SceneObject::Create("X");  // the parent itself is never compared
  SceneObject& first = SceneObject::Create("first", &root.transform());
  SceneObject& notX = SceneObject::Create("notX", &first.transform());
  SceneObject& deep = SceneObject::Create("X", &notX.transform());
  SceneObject& grandchild = SceneObject::Create("X", &first.transform());
  SceneObject& second = SceneObject::Create("second", &root.transform());
  SceneObject& leaf = SceneObject::Create("leaf", &second.transform());

  EXPECT_EQ(CUtility::FindFunc(root.transform(), "X"), &grandchild.transform());
  EXPECT_NE(CUtility::FindFunc(root.transform(), "X"), &deep.transform());
  EXPECT_EQ(CUtility::FindFunc(root.transform(), "leaf"), &leaf.transform());
  EXPECT_EQ(CUtility::FindFunc(root.transform(), "notX/X"), &deep.transform());  // a path
  EXPECT_EQ(CUtility::FindFunc(root.transform(), "missing"), nullptr);
  EXPECT_EQ(CUtility::FindFunc(leaf.transform(), "X"), nullptr);
}

// Only the low five bits of the number count: 33 acts as 1 and gives 2, and -1 acts as 31 and
// gives the sign bit.
TEST(UtilityLayers, BitsAndMasks) {
  const std::pair<int, int> bits[] = {{0, 1},  {3, 8},  {31, INT32_MIN},
                                      {32, 1}, {33, 2}, {-1, INT32_MIN}};
  for (auto [num, mask] : bits) {
    EXPECT_EQ(CUtility::BitOperation(num), mask) << num;
    const std::int32_t one[] = {num};
    EXPECT_EQ(CUtility::MergeLayer(one), CUtility::BitOperation(num)) << num;
  }
  const std::int32_t layers[] = {0, 5, 8};
  EXPECT_EQ(CUtility::MergeLayer(layers), 289);
  // The bits are joined with OR, not added: 5 twice stays 32 instead of becoming 64.
  const std::int32_t repeated[] = {5, 5};
  EXPECT_EQ(CUtility::MergeLayer(repeated), 32);
  EXPECT_EQ(CUtility::MergeLayer({}), 0);
}

class UtilityLanguageTest : public morna_test::EngineTest {};

// System languages without a code of their own in the table, such as Japanese, fall back to "en".
TEST_F(UtilityLanguageTest, StoredLanguageWinsOverTheSystemDefault) {
  using L = engine::SystemLanguage;
  struct Case {
    L system;
    const char* stored;  // nullptr: nothing stored
    const char* expected;
  };
  const Case cases[] = {
      {L::French, "de", "de"},
      {L::French, nullptr, "fr"},
      {L::ChineseTraditional, nullptr, "ft"},
      {L::Japanese, nullptr, "en"},
      {L::Chinese, nullptr, "zh"},
      {L::ChineseSimplified, nullptr, "zh"},
      {L::German, nullptr, "de"},
      {L::Portuguese, nullptr, "pt"},
      {L::Spanish, nullptr, "es"},
      {L::English, nullptr, "en"},
      {L::Unknown, nullptr, "en"},
      {L::German, "xx", "xx"},  // not checked against the codes
      {L::German, "", ""},      // set, even if empty
  };
  for (const Case& c : cases) {
    // Clears what the previous row stored; otherwise a row with nothing stored would read it.
    engine::Prefs::DeleteAll();
    engine::Application::setSystemLanguage(c.system);
    // A null skips the write altogether, which keeps a key that was not set distinct from one set
    // to the empty string.
    if (c.stored != nullptr) {
      engine::Prefs::SetString("kvrn_language", c.stored);
    }
    EXPECT_EQ(CUtility::GetLanguage(), c.expected)
        << engine::SystemLanguageName(c.system) << " / " << (c.stored ? c.stored : "(none)");
    EXPECT_EQ(CUtility::GetSystemLanguage(), static_cast<int>(c.system));
  }
  EXPECT_EQ(CUtility::GetPlatform(), 2);
}

TEST_F(UtilityLanguageTest, NetworkCountsCarrierAndLocalArea) {
  using R = engine::NetworkReachability;
  for (auto [reach, available] :
       {std::pair{R::NotReachable, false}, std::pair{R::ViaCarrierData, true},
        std::pair{R::ViaLocalArea, true}}) {
    engine::Application::setInternetReachability(reach);
    EXPECT_EQ(CUtility::NetAvailable(), available);
  }
}

TEST_F(UtilitySceneTest, TouchOnUiFollowsTheUiQuery) {
  engine::SceneObject& selected = engine::SceneObject::Create("selected");
  engine::SceneObject& other = engine::SceneObject::Create("other");
  EXPECT_FALSE(CUtility::IsTouchOnUI(nullptr)) << "no UI plugged in: never over UI";

  bool overUi = false;
  // Both lambdas capture by reference, so changing overUi below changes the answer without
  // plugging in again. For the same reason the query must be taken out before these locals go.
  SetUiTouchQuery({[&] { return overUi; }, [&] { return &selected; }});
  EXPECT_FALSE(CUtility::IsTouchOnUI(nullptr));
  EXPECT_FALSE(CUtility::IsTouchOnUI(&selected));
  overUi = true;
  EXPECT_TRUE(CUtility::IsTouchOnUI(nullptr));
  EXPECT_TRUE(CUtility::IsTouchOnUI(&selected));
  // With an object given, being over the UI is not enough: it must also be the selected one.
  EXPECT_FALSE(CUtility::IsTouchOnUI(&other));
  ResetUiTouchQuery();
  // overUi is still true here, so the false answer comes from the reset.
  EXPECT_FALSE(CUtility::IsTouchOnUI(nullptr));
}

}  // namespace
}  // namespace host
