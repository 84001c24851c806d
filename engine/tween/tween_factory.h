// The ways to start a tween: value tweens, sequences and the shortcuts on transforms, UI
// elements and cameras. Each returns the new tween (playing, with the engine's defaults), to
// be set up further through Tween. Targets are held weakly: a tween whose target is destroyed
// is killed quietly at its next step.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/math/color.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace engine {

class Camera;
class CanvasGroup;
class Graphic;
class Image;
class ScrollRect;
class Slider;
class Text;
class Transform;
class UIRect;

namespace tweens {

// A float the caller owns and keeps alive for as long as the tween runs.
Tween To(float* value, float endValue, float duration);
// A value from `from` to `to` handed to `onValue` at every step (a virtual tween).
Tween Virtual(float from, float to, float duration, std::function<void(float)> onValue);
Tween VirtualInt(int from, int to, float duration, std::function<void(int)> onValue);
Tween Sequence();

Tween Move(Transform& target, Vector3 endValue, float duration);
Tween LocalMove(Transform& target, Vector3 endValue, float duration);
Tween Scale(Transform& target, Vector3 endValue, float duration);
// Euler angles in degrees.
Tween Rotate(Transform& target, Vector3 endValue, float duration,
             RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& target, Vector3 endValue, float duration,
                  RotateMode mode = RotateMode::Fast);
// From the position the target has when the tween starts, through `points`.
Tween Path(Transform& target, const std::vector<Vector3>& points, float duration,
           PathType type = PathType::Linear, PathMode mode = PathMode::Full3D, int resolution = 10);
Tween LocalPath(Transform& target, const std::vector<Vector3>& points, float duration,
                PathType type = PathType::Linear, PathMode mode = PathMode::Full3D,
                int resolution = 10);

Tween AnchorPos(UIRect& target, Vector2 endValue, float duration);
Tween AnchorPosX(UIRect& target, float endValue, float duration);
Tween AnchorPosY(UIRect& target, float endValue, float duration);
Tween SizeDelta(UIRect& target, Vector2 endValue, float duration);
Tween ColorTo(Graphic& target, Color endValue, float duration);
Tween Fade(Graphic& target, float endAlpha, float duration);
Tween Fade(CanvasGroup& target, float endAlpha, float duration);
// Types `endValue` over the text the target shows when the tween starts.
Tween TypeText(Text& target, std::string endValue, float duration, bool richText = true,
               ScrambleMode scramble = ScrambleMode::None, std::string scrambleChars = {});
Tween FillAmount(Image& target, float endValue, float duration);
Tween SliderValue(Slider& target, float endValue, float duration);
Tween ScrollPosition(ScrollRect& target, Vector2 endValue, float duration);
Tween CameraSize(Camera& target, float endValue, float duration);

// The engine-wide operations.
int KillAll(bool complete = false);
int CompleteAll();

}  // namespace tweens
}  // namespace engine
