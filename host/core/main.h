// CMain: the entry component of the first scene. When it is created it fits the UI canvas to
// the screen; when the preparation sequence calls Init it starts the framework (the managers,
// the script host last); from then on it ticks the managers once per frame.
#pragma once

#include "engine/base/component.h"
#include "engine/base/ref.h"
#include "engine/ui/canvas_scaler.h"

namespace host {

class CMain : public engine::Component {
 public:
  // The entry component, recorded when it is created (nullptr before, or once it is gone).
  static CMain* Instance();

  // Starts the framework once; a second call only logs an error.
  void Init();
  bool isInitFramework() const { return m_IsInitFramework; }

  // The UI canvas scaler of the game's canvas, set in the scene.
  engine::Ref<engine::CanvasScaler> canvasScaler;

  void OnCreate() override;
  void Update() override;
  void Reflect(engine::Reflector& r) override;

 private:
  void StartFramework();

  bool m_IsInitFramework = false;
};

// Starts the framework on its first frame. It stands in the first scene of a game that has
// no preparation sequence of its own.
class CFrameworkAutoStart : public engine::Component {
 public:
  void Update() override;

 private:
  bool m_Done = false;
};

void RegisterCoreComponents();

}  // namespace host
