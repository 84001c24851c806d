// CResetRenderQueue: before its first frame, sets the render queue of its object's renderer's
// own material to `renderQueue` (set in the template). Without a renderer it does nothing.
#pragma once

#include <cstdint>

#include "engine/base/component.h"

namespace host {

class CResetRenderQueue : public engine::Component {
 public:
  void Start() override;
  void Reflect(engine::Reflector& r) override;

  std::int32_t renderQueue = 0;
};

}  // namespace host
