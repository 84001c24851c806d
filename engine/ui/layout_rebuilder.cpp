/*
 * Queues layout roots and rebuilds them. MarkLayoutForRebuild climbs from a changed rectangle to
 * its root and puts that in the pending list; RebuildPending later empties the list and passes
 * each root that is still active to ForceRebuildLayoutImmediate. That one runs Calculate and
 * Control for the widths, then both again for the heights. g_RebuildDepth links the two halves:
 * while it is above zero new marks are dropped, so the moves of a rebuild do not queue another.
 */
#include "engine/ui/layout_rebuilder.h"

#include <algorithm>
#include <vector>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/context/context.h"
#include "engine/ui/layout_interfaces.h"
#include "engine/ui/ui_cast.h"
#include "engine/ui/ui_pass.h"
#include "engine/ui/ui_rect.h"

namespace engine {
namespace {

struct PendingRebuilds {
  std::vector<Ref<UIRect>> rects;
};

std::vector<Ref<UIRect>>& Pending() {
  return HotState<PendingRebuilds>::Get().rects;
}

// A depth, not a flag: a forced rebuild started inside another goes 1, 2, 1, so marks stay ignored
// until the outer one ends.
int g_RebuildDepth = 0;

// Calls `each` for every active and enabled component of `rect` that is an I; returns how many.
template <class I, class Fn>
int ForEach(const UIRect& rect, Fn&& each) {
  int n = 0;
  const auto components = rect.sceneObject().components();
  for (std::size_t i = 0; i < components.size(); ++i) {
    Component* c = components[i].get();
    if (c->isDestroyed() || !c->isActiveAndEnabled()) {
      continue;
    }
    if (I* x = detail::As<I>(c)) {
      each(*x);
      ++n;
    }
  }
  return n;
}

bool HasController(const UIRect& rect) {
  return ForEach<LayoutController>(rect, [](LayoutController&) {}) > 0;
}

// Children first, then this rectangle's inputs. Only below a controller do children matter.
void Calculate(UIRect& rect, bool horizontal) {
  if (!rect.sceneObject().activeInHierarchy()) {
    return;
  }
  if (HasController(rect)) {
    const std::size_t n = rect.childCount();
    for (std::size_t i = 0; i < n; ++i) {
      if (auto* child = detail::As<UIRect>(rect.GetChild(i))) {
        Calculate(*child, horizontal);
      }
    }
  }
  ForEach<LayoutInput>(rect, [horizontal](LayoutInput& input) {
    if (horizontal) {
      input.CalculateLayoutInputHorizontal();
    } else {
      input.CalculateLayoutInputVertical();
    }
  });
}

// This rectangle's controllers, then the children's.
void Control(UIRect& rect, bool horizontal) {
  if (!rect.sceneObject().activeInHierarchy()) {
    return;
  }
  const int controllers = ForEach<LayoutController>(rect, [horizontal](LayoutController& c) {
    if (horizontal) {
      c.SetLayoutHorizontal();
    } else {
      c.SetLayoutVertical();
    }
  });
  // The descent ends at a rectangle without an enabled controller, the same test that ends the
  // descent in Calculate and the climb in MarkLayoutForRebuild. A group below a plain rectangle is
  // a root of its own.
  if (controllers == 0) {
    return;
  }
  const std::size_t n = rect.childCount();
  for (std::size_t i = 0; i < n; ++i) {
    if (auto* child = detail::As<UIRect>(rect.GetChild(i))) {
      Control(*child, horizontal);
    }
  }
}

}  // namespace

void LayoutRebuilder::MarkLayoutForRebuild(UIRect& rect) {
  if (g_RebuildDepth > 0 || rect.isDestroyed()) {
    return;
  }
  UIRect* root = &rect;
  // For a text in a row in a column on a plain panel, the climb passes the row and the column and
  // stops at the panel, so the column is queued.
  while (UIRect* parent = root->parentRect()) {
    if (!HasController(*parent)) {
      break;
    }
    root = parent;
  }
  if (root == &rect && !HasController(rect)) {
    return;
  }
  auto& pending = Pending();
  const Ref<UIRect> ref(root);
  if (std::find(pending.begin(), pending.end(), ref) == pending.end()) {
    pending.push_back(ref);
    UiPass::NoteWork();
  }
}

void LayoutRebuilder::ForceRebuildLayoutImmediate(UIRect& root) {
  ++g_RebuildDepth;
  try {
    Calculate(root, true);
    Control(root, true);
    Calculate(root, false);
    Control(root, false);
  } catch (...) {
    // Left raised, the depth would make every later mark be ignored.
    --g_RebuildDepth;
    throw;
  }
  --g_RebuildDepth;
}

void LayoutRebuilder::RebuildPending() {
  // A rebuild may (through listeners) mark further roots; take them in the next round.
  for (int round = 0; round < 8 && !Pending().empty(); ++round) {
    // Swapped out first, so that additions to the pending list cannot disturb this iteration. What
    // is still queued after eight rounds waits for the next call.
    std::vector<Ref<UIRect>> roots;
    roots.swap(Pending());
    for (const Ref<UIRect>& ref : roots) {
      UIRect* root = ref.get();
      if (root == nullptr || root->isDestroyed() || !root->sceneObject().activeInHierarchy()) {
        continue;
      }
      ForceRebuildLayoutImmediate(*root);
    }
  }
}

bool LayoutRebuilder::hasPending() {
  return !Pending().empty();
}

bool LayoutRebuilder::rebuilding() {
  return g_RebuildDepth > 0;
}

void LayoutRebuilder::Clear() {
  Pending().clear();
}

}  // namespace engine
