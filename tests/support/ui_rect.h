// MakeUiRect: a new scene object under `parent` whose transform is a UIRect of `size`, with
// both anchors at `anchor` and its pivot at `pivot` (the list tests and benchmark build their
// hierarchies from it). Header-only: users link engine_ui already.
#pragma once

#include <string>

#include "engine/base/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace morna_test {

inline engine::UIRect& MakeUiRect(engine::Transform& parent, const std::string& name,
                                  engine::Vector2 size, engine::Vector2 pivot = {0.5f, 0.5f},
                                  engine::Vector2 anchor = {0.5f, 0.5f}) {
  engine::SceneObject& o = engine::SceneObject::Create(name, &parent);
  engine::UIRect& r = *o.SetTransformType<engine::UIRect>();
  r.setAnchorMin(anchor);
  r.setAnchorMax(anchor);
  r.setPivot(pivot);
  r.setSizeDelta(size);
  return r;
}

}  // namespace morna_test
