// The UI pass: the work the UI does once per frame after the late updates — colour fades
// advance, root canvases follow the screen, marked layouts are rebuilt and dirty meshes are
// rebuilt. It runs from a frame hook that canvases, graphics and the event system install when
// they are enabled.
#pragma once

namespace engine {

class UiPass {
 public:
  // Installs the frame hook unless it is there (the frame driver drops hooks when reset).
  static void EnsureInstalled();
  // One pass, as the frame hook runs it.
  static void Run();
};

}  // namespace engine
