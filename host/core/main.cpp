#include "host/core/main.h"

#include <exception>

#include "engine/app/application.h"
#include "engine/base/component_registry.h"
#include "engine/base/reflector.h"
#include "engine/log/log.h"
#include "host/core/canvas_fit.h"
#include "host/core/framework.h"

namespace host {
namespace {
// The recorded entry component (a weak reference: it reads empty once CMain is gone).
engine::Ref<CMain> s_Instance;
}  // namespace

CMain* CMain::Instance() {
  return s_Instance.get();
}

void CMain::OnCreate() {
  if (engine::CanvasScaler* scaler = canvasScaler.get()) {
    scaler->setMatchWidthOrHeight(CanvasFitMatch(engine::Application::deviceModel(),
                                                 engine::Application::screenWidth(),
                                                 engine::Application::screenHeight()));
  }
  s_Instance = this;
}

void CMain::Init() {
  if (m_IsInitFramework) {
    engine::log::Error("重复初始化");
    return;
  }
  StartFramework();
}

void CMain::StartFramework() {
  for (const FrameworkManager& manager : FrameworkManagers()) {
    try {
      if (manager.init) {
        manager.init();
      }
    } catch (const std::exception&) {
      // A manager that fails to start (a script error in the Lua host, say) stops the
      // framework start here, before the flag is set.
      engine::log::CurrentException(manager.name + " Init failed");
      return;
    }
  }
  m_IsInitFramework = true;
}

void CMain::Update() {
  if (!m_IsInitFramework) {
    return;
  }
  for (const FrameworkManager& manager : FrameworkManagers()) {
    if (manager.tick) {
      manager.tick();
    }
  }
}

void CMain::Reflect(engine::Reflector& r) {
  r.Field("canvasScaler", canvasScaler);
}

void CFrameworkAutoStart::Update() {
  if (m_Done) {
    return;
  }
  m_Done = true;
  if (CMain* main = CMain::Instance()) {
    main->Init();
  } else {
    engine::log::Error("CFrameworkAutoStart: there is no CMain in the scene");
  }
}

void RegisterCoreComponents() {
  MORNA_REGISTER_COMPONENT(CMain);
  MORNA_REGISTER_COMPONENT(CFrameworkAutoStart);
}

}  // namespace host
