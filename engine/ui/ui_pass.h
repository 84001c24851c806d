// The UI pass: the work the UI does once per frame after the late updates — colour fades
// advance, root canvases follow the screen, marked layouts are rebuilt and dirty meshes are
// rebuilt. It runs from a frame hook that canvases, graphics and the event system install when
// they are enabled. A pass that found nothing left to do lets the next one return after a few
// compares, until some work is noted or a counter the root canvases depend on moves.
#pragma once

namespace engine {

class UiPass {
 public:
  // Installs the frame hook unless it is there (the frame driver drops hooks when reset).
  static void EnsureInstalled();
  // One pass, as the frame hook runs it.
  static void Run();
  // Something gave the next pass work that the root canvases' counters do not show (a mesh or
  // a layout marked, a fade started, a layout group enabled): the next pass runs in full.
  static void NoteWork();
};

}  // namespace engine
