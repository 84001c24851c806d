// LayoutRebuilder: rebuilds layouts on demand. A change that can move things (a child added, a
// size or a layout setting changed) marks the layout root — the topmost rectangle of the chain
// of layout groups above the change — and the UI pass of the frame rebuilds every marked root
// once. ForceRebuildLayoutImmediate rebuilds one root at once (for code that needs the result
// in the same frame).
//
// A rebuild asks the LayoutInputs bottom-up and runs the LayoutControllers top-down, for the
// horizontal axis and then the vertical one. Marks made by the rebuild's own moves are ignored.
#pragma once

namespace engine {

class UIRect;

class LayoutRebuilder {
 public:
  static void MarkLayoutForRebuild(UIRect& rect);
  static void ForceRebuildLayoutImmediate(UIRect& root);
  // Rebuilds every marked root that is still there and active.
  static void RebuildPending();
  static bool hasPending();
  static bool rebuilding();
  // Drops every mark (tests, shutdown).
  static void Clear();
};

}  // namespace engine
