#include "host/script/host_setup.h"

#include "engine/animation/animation_registration.h"
#include "engine/audio/audio_registration.h"
#include "engine/base/component_registry.h"
#include "engine/input/input.h"
#include "engine/physics/physics_registration.h"
#include "engine/render/render_registration.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_registration.h"
#include "host/core/main.h"
#include "host/platform/platform_sdks.h"
#include "host/prepare/game_prepared_mgr.h"
#include "host/resource/resource_mgr.h"
#include "host/scene/effect_registration.h"
#include "host/scene/trigger_registration.h"
#include "host/script/script_host.h"
#include "host/services/action_mgr.h"
#include "host/services/audio_mgr.h"
#include "host/services/delay_callback.h"
#include "host/services/event_mgr.h"
#include "host/ui/button_registration.h"
#include "host/ui/list_registration.h"
#include "host/ui/particle_registration.h"
#include "host/ui/ui_text.h"
#include "host/util/diagnostics_registration.h"
#include "host/util/ui_touch_query.h"

namespace host {

void RegisterAllComponents() {
  engine::RegisterBaseComponents();
  engine::RegisterUiComponents();
  engine::RegisterRenderComponents();
  engine::RegisterAudioComponents();
  engine::RegisterPhysicsComponents();
  RegisterCoreComponents();
  RegisterPlatformComponents();
  RegisterPrepareComponents();
  RegisterServicesComponents();
  RegisterUiListComponents();
  // A CUIText asks the scripts' configuration for the text of its key.
  SetUiTextSource(&CLuaBridge::GetLanguage);
  RegisterDiagnosticsComponents();
  RegisterUiButtonComponents();
  RegisterUiParticleComponents();
  RegisterSceneTriggerComponents();
  engine::RegisterAnimationComponents();
  RegisterSceneEffectComponents();

  // The utilities ask the UI's event system whether the first touch is over the UI.
  SetUiTouchQuery(
      UiTouchQuery{[] {
                     engine::EventSystem* events = engine::EventSystem::current();
                     return events != nullptr && engine::Input::touchCount() > 0 &&
                            events->IsPointerOverUI(engine::Input::GetTouch(0).fingerId);
                   },
                   []() -> const engine::SceneObject* {
                     engine::EventSystem* events = engine::EventSystem::current();
                     return events != nullptr ? events->currentSelectedObject() : nullptr;
                   }});
}

std::vector<FrameworkManager> HostFrameworkManagers() {
  // In start order: the action runner, the event manager, the resource manager, the audio
  // manager, the local-notification scheduler, and the Lua host last, so that the scripts'
  // init runs once every other manager is ready. Each joins this list as it is built.
  // Only the action runner is ticked by the entry component: the other managers are components
  // that the engine steps itself, and a tick here would step them twice per frame.
  return {
      {"CActionMgr", [] { CActionMgr::Instance()->Init(); },
       [] { CActionMgr::Instance()->Update(); }},
      {"CEventMgr", [] { CEventMgr::Instance()->Init(); }, nullptr},
      {"CResourceMgr", [] { CResourceMgr::Instance()->Init(); }, nullptr},
      {"CAudioMgr", [] { CAudioMgr::Instance()->Init(); }, nullptr},
      {"CLocalNotificationSDK", [] { CLocalNotificationSDK::Instance()->Init(); }, nullptr},
      {"CLuaMgr", [] { CLuaMgr::Instance()->Init(); }, nullptr},
  };
}

}  // namespace host
