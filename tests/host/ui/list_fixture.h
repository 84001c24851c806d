// Shared set-up for the list tests: fresh engine and host contexts, an event system, a
// screen-space canvas (1080x1920, one unit per pixel) and a list built the way
// docs/scene-format.md describes it, centred on the screen: the view's pivot in its middle, the
// content hanging from its centre with its pivot on the top edge (vertical) or the left edge
// (horizontal), the template's anchors on that pivot. Pointers are driven through the event
// system with queued input events, one frame at a time.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/base/base.h"
#include "engine/context/context.h"
#include "engine/input/input.h"
#include "engine/loop/loop.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/image.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/ui_rect.h"
#include "host/core/host_context.h"
#include "host/ui/ui_list.h"
#include "tests/support/log_capture.h"
#include "tests/support/ui_rect.h"

namespace host::testing {

// Every callback in order, as "show 3" / "hide 0".
class RecordingListener : public IUIListListening {
 public:
  void onItemShow(const CUIListItemPtr& item) override {
    calls.push_back("show " + std::to_string(item->index));
    shownNames.push_back(item->go ? item->go->name() : "");
    shownActive.push_back(item->go && item->go->activeSelf());
  }
  void onItemHide(const CUIListItemPtr& item) override {
    calls.push_back("hide " + std::to_string(item->index));
  }
  void onItemRefresh(const CUIListItemPtr&) override { calls.push_back("refresh"); }

  std::vector<std::string> calls;
  std::vector<std::string> shownNames;
  std::vector<bool> shownActive;  // the clone's own flag while onItemShow runs
};

struct ListSetup {
  CUIList::EDirection direction = CUIList::EDirection::Vertical;
  engine::Vector2 view{400, 400};
  engine::Vector2 item{400, 100};
  engine::Vector2 spacing{0, 0};
  bool loop = false;
  bool adsorb = false;
  bool scale = false;
  // How far the content starts scrolled along the list's axis (non-endless lists keep the
  // position the scene gives them).
  float scrolled = 0.0f;
  engine::MovementType movement = engine::MovementType::Elastic;
  bool inertia = true;
};

class ListTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 1.0 / 60.0;
  static constexpr engine::Vector2 kCentre{540, 960};
  static constexpr int kDragThreshold = 10;

  static void Frames(int n = 1) {
    for (int i = 0; i < n; ++i) {
      engine::Runtime::Step(kDt);
    }
  }

  CUIList& Build(const ListSetup& s = {}) {
    setup = s;
    engine::SceneObject::Create("EventSystem")
        .AddComponent<engine::EventSystem>()
        .setDragThreshold(kDragThreshold);
    canvas = &engine::SceneObject::Create("Canvas").AddComponent<engine::Canvas>();
    const bool vertical = s.direction == CUIList::EDirection::Vertical;
    const engine::Vector2 contentPivot =
        vertical ? engine::Vector2{0.5f, 1} : engine::Vector2{0, 0.5f};
    engine::UIRect& root = Rect(canvas->transform(), "list", s.view);
    engine::UIRect& viewRect = Rect(root, "scv_view", s.view);
    viewRect.sceneObject().AddComponent<engine::Image>();  // takes the pointer hits
    // Long enough that the scroll view leaves it where it is put until Init sizes it.
    const engine::Vector2 length = s.view * 100.0f;
    content =
        &Rect(viewRect, "scv_content",
              vertical ? engine::Vector2{s.view.x, length.y} : engine::Vector2{length.x, s.view.y},
              contentPivot);
    content->setLocalPosition(vertical ? engine::Vector3{0, 0.5f * s.view.y + s.scrolled, 0}
                                       : engine::Vector3{-0.5f * s.view.x - s.scrolled, 0, 0});
    prefab = &Rect(viewRect, "pfb_item", s.item, {0.5f, 0.5f}, contentPivot);
    scroll = &viewRect.sceneObject().AddComponent<engine::ScrollRect>();
    scroll->setContent(content);
    scroll->setMovementType(s.movement);
    scroll->setInertia(s.inertia);
    list = &root.sceneObject().AddComponent<CUIList>();
    list->setDirection(s.direction);
    list->setSpacing(s.spacing);
    list->setIsLoop(s.loop);
    list->setIsAdsorb(s.adsorb);
    list->setIsScale(s.scale);
    Frames();
    return *list;
  }

  std::shared_ptr<RecordingListener> InitList(float num) {
    auto listener = std::make_shared<RecordingListener>();
    const engine::Status done = list->Init(num, listener);
    EXPECT_TRUE(done.ok()) << done.error();
    return listener;
  }

  static engine::UIRect& Rect(engine::Transform& parent, const std::string& name,
                              engine::Vector2 size, engine::Vector2 pivot = {0.5f, 0.5f},
                              engine::Vector2 anchor = {0.5f, 0.5f}) {
    return morna_test::MakeUiRect(parent, name, size, pivot, anchor);
  }

  // Presses at `from`, moves the drag threshold along `delta` (where the drag begins, so the
  // content has not moved yet) and then by `delta` in `steps` equal moves, one frame each, and
  // lifts (unless told not to) where it ended. The content moves by exactly `delta`.
  static engine::Vector2 Drag(engine::Vector2 delta, int steps, bool release = true,
                              engine::Vector2 from = kCentre) {
    engine::Input::Queue(engine::InputEvent::Down(from));
    Frames();
    engine::Vector2 at = from + delta.Normalized() * static_cast<float>(kDragThreshold);
    engine::Input::Queue(engine::InputEvent::Move(at));
    Frames();
    for (int i = 0; i < steps; ++i) {
      at += delta / static_cast<float>(steps);
      engine::Input::Queue(engine::InputEvent::Move(at));
      Frames();
    }
    if (release) {
      engine::Input::Queue(engine::InputEvent::Up(at));
      Frames();
    }
    return at;
  }

  // The data indices of the clones in view, in key order.
  std::vector<int> Shown() const {
    std::vector<int> out;
    for (const auto& e : list->activeList()) {
      out.push_back(e.item->index);
    }
    return out;
  }
  float along() const {
    const engine::Vector3 p = content->localPosition();
    return setup.direction == CUIList::EDirection::Vertical ? p.y : p.x;
  }

  morna_test::LogCapture m_Log;  // first: it also hears the teardown
  engine::Context m_Context;
  host::HostContext m_HostContext;

  ListSetup setup;
  engine::Canvas* canvas = nullptr;
  engine::UIRect* content = nullptr;
  engine::UIRect* prefab = nullptr;
  engine::ScrollRect* scroll = nullptr;
  CUIList* list = nullptr;
};

}  // namespace host::testing
