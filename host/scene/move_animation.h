// CMoveAnimation: moves its object for ever between where it was created (orignalPostion) and
// targetPostion (local positions), moveTime seconds each way, linearly. Each enable starts a
// further endless tween sequence; none is stopped by the component while its object lives (they
// end with it).
#pragma once

#include <vector>

#include "engine/base/component.h"
#include "engine/math/vector3.h"
#include "engine/tween/tween.h"

namespace host {

// The endless there-and-back tween sequences an effect component starts. The tween engine ends
// a tween whose target is gone, but not an endless sequence around it, so the component ends
// them with its object (KillAll in OnDestroy); otherwise each would step for the whole run.
class EndlessSequences {
 public:
  // Starts `there` then `back` (both linear), repeated from the start without end.
  void Start(engine::Tween there, engine::Tween back);
  void KillAll();

 private:
  std::vector<engine::Tween> m_Sequences;
};

class CMoveAnimation : public engine::Component {
 public:
  void OnCreate() override;
  void OnEnable() override;
  void OnDestroy() override { m_Sequences.KillAll(); }
  void Reflect(engine::Reflector& r) override;

  const engine::Vector3& originalPosition() const { return orignalPostion; }

  float moveTime = 1.0f;
  engine::Vector3 targetPostion;

 private:
  engine::Vector3 orignalPostion;
  EndlessSequences m_Sequences;
};

}  // namespace host
