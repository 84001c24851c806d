// CFlashModel: makes a model pulse with a colour. While the pulse runs, the flash amount rises
// from 0 to the peak and falls back, at the flash speed (amount per second), and drives the
// "_ColorRatio" of the renderer's own material; "_Color" holds the flash colour. A material
// whose name holds "dayAndNight" after its first character is a day-and-night material, whose
// ratio runs inverted (1 − amount). Every operation does nothing while no renderer is set.
#pragma once

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/base/scene_object.h"
#include "engine/math/color.h"
#include "engine/render/renderer.h"

namespace host {

class CFlashModel : public engine::Component {
 public:
  // The CFlashModel of `go` (added if it has none), its renderer set to go's first renderer.
  static CFlashModel& AddFlashEffect(engine::SceneObject& go);

  engine::Renderer* selfRenderer() const { return m_Renderer.get(); }
  void setSelfRenderer(engine::Renderer* renderer);

  void PlayFlashEffect(engine::Color col, float flashPower, float flashSpeed);
  // Sets the colour and the ratio as given (no day-and-night inversion); the pulse goes on.
  void SetColorEffect(engine::Color col, float power);
  void StopFlashEffect();

  bool isDayNight() const { return m_isDayNight; }
  float power() const { return m_Power; }

  void Update() override;
  void Reflect(engine::Reflector& r) override;

  bool m_IsFlash = false;

 private:
  // The renderer's own material, nullptr without a renderer or material.
  engine::Material* OwnMaterial() const;

  engine::Ref<engine::Renderer> m_Renderer;
  float m_Power = 0;
  float m_FlashPower = 0;
  float m_FlashSpeed = 0;
  float m_changeNum = 0;
  bool m_isDayNight = false;
};

}  // namespace host
