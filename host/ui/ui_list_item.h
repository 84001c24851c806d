// CUIListItem (scripts: CUIList.Item): one clone of a list's item template and the data index
// it shows, handed to the list's listener. IUIListListening: what the list tells its listener
// (a Lua table stands in for it through the script binding).
#pragma once

#include <cstdint>
#include <memory>

#include "engine/base/ref.h"
#include "engine/base/scene_object.h"

namespace host {

struct CUIListItem {
  // The data index the clone shows. In an endless list it counts through the three copies of
  // the range, so the data item is index mod the item count.
  std::int32_t index = 0;
  // The clone's last computed local position along the horizontal or vertical axis.
  float x = 0.0f;
  float y = 0.0f;
  engine::Ref<engine::SceneObject> go;
};

using CUIListItemPtr = std::shared_ptr<CUIListItem>;

class IUIListListening {
 public:
  virtual ~IUIListListening() = default;
  // The clone item->go now shows data index item->index (also used for refreshes).
  virtual void onItemShow(const CUIListItemPtr& item) = 0;
  // The clone was taken out of the view and parked.
  virtual void onItemHide(const CUIListItemPtr& item) = 0;
  // Declared for scripts; the list never calls it.
  virtual void onItemRefresh(const CUIListItemPtr& item) = 0;
};

}  // namespace host
