// Input scripts: timed pointer and key events read from a JSON file and played into Input as a
// simulated input source, so that a headless run can press buttons and drag lists. The format
// is described in docs/input-script.md. Pointer events name a screen point or the scene object
// whose centre to use ("path": "Canvas/Popup/btn_ok"); a path is looked up when its event is
// due, after the UI layout has been brought up to date, and a path that names nothing then is
// one error line (the event is skipped).
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/common/result.h"
#include "engine/input/input.h"
#include "engine/math/vector2.h"

namespace engine {

class SceneObject;

// Reads the script at `path` and starts playing it (as an InputSource). A failure names the
// file and the bad entry; then nothing is played.
Status LoadInputScript(const std::string& path);

// The same from JSON text (`sourceName` stands for the file in messages).
Status LoadInputScriptText(std::string_view json, std::string_view sourceName);

// Where a scene object is on the screen: the centre of its UI rectangle as its canvas shows
// it, or for other objects its position as the main camera sees it. Fails when it cannot be
// told.
Result<Vector2> ScreenPointOf(const SceneObject& object);

}  // namespace engine
