// The two sides of the layout system, as interfaces a component implements:
//   LayoutInput       says how big its object would like to be (min, preferred and flexible
//                     sizes; -1 means "no opinion"). Images, texts, layout groups and the
//                     LayoutElement component answer it.
//   LayoutController  sets the rectangles of its object's children (layout groups).
// The rebuild (LayoutRebuilder) first asks every input bottom-up and then lets every controller
// place top-down, horizontally first, then vertically, because heights may depend on widths.
#pragma once

namespace engine {

class LayoutInput {
 public:
  virtual ~LayoutInput() = default;
  // Called before the sizes of that axis are read, children before parents.
  virtual void CalculateLayoutInputHorizontal() {}
  virtual void CalculateLayoutInputVertical() {}
  virtual float minWidth() const = 0;
  virtual float preferredWidth() const = 0;
  virtual float flexibleWidth() const = 0;
  virtual float minHeight() const = 0;
  virtual float preferredHeight() const = 0;
  virtual float flexibleHeight() const = 0;
  // Among the inputs of one object, the answers of the highest priority win.
  virtual int layoutPriority() const { return 0; }
};

class LayoutController {
 public:
  virtual ~LayoutController() = default;
  virtual void SetLayoutHorizontal() = 0;
  virtual void SetLayoutVertical() = 0;
};

}  // namespace engine
