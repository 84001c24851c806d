// The seam through which the UI event system answers CUtility::IsTouchOnUI. The UI task plugs
// in its query at start; until then (and after ResetUiTouchQuery) the touch is never over UI.
#pragma once

#include <functional>

namespace engine {
class SceneObject;
}

namespace host {

struct UiTouchQuery {
  // Whether the event system reports a UI element under the first current touch (index 0).
  std::function<bool()> firstTouchOverUi;
  // The event system's currently selected object, or nullptr.
  std::function<const engine::SceneObject*()> selectedObject;
};

void SetUiTouchQuery(UiTouchQuery query);
void ResetUiTouchQuery();
const UiTouchQuery& CurrentUiTouchQuery();

}  // namespace host
