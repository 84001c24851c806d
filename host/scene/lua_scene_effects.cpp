/*
 * Exposes the flash, map item and animation event components to Lua. Thin adapters stand between
 * the binding templates and the C++ methods where the signatures differ: they turn nil objects
 * into errors, references into pointers and string views into strings. Methods that already fit
 * are bound directly.
 */
#include "host/scene/lua_scene_effects.h"

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/base/lua_ref.h"
#include "engine/lua/binding.h"
#include "host/scene/animation_event.h"
#include "host/scene/flash_model.h"
#include "host/scene/map_item_effect.h"

namespace host {
namespace {

// Turns a pointer that may be null into a reference, which the static functions below need. The
// exception names the script function, so the error shows which call was given nil.
engine::SceneObject& Required(engine::SceneObject* go, const char* where) {
  if (go == nullptr) {
    throw std::invalid_argument(std::string(where) + ": the scene object is nil");
  }
  return *go;
}

CFlashModel* AddFlashEffect(engine::SceneObject* go) {
  return &CFlashModel::AddFlashEffect(Required(go, "CFlashModel.AddFlashEffect"));
}
engine::Renderer* SelfRendererOf(const CFlashModel& f) {
  return f.selfRenderer();
}
// Assigning selfRenderer in a script ends up in the component's setter, so the day-and-night test
// runs for the new renderer too.
void SetSelfRendererOf(CFlashModel& f, engine::Renderer* r) {
  f.setSelfRenderer(r);
}

void ShowUnlockEffect(CMapItemEffect& e, float duration, engine::LuaFunction lf,
                      engine::LuaTable lt) {
  e.ShowUnlockEffect(duration, std::move(lf), std::move(lt));
}

AddAnimationEvent* AddScript(engine::SceneObject* obj) {
  return &AddAnimationEvent::AddScript(Required(obj, "AddAnimationEvent.AddScript"));
}
// The name is copied into a std::string, so what is passed on does not depend on the storage
// behind the view.
bool AddEvent(engine::Animator* atr, std::shared_ptr<engine::AnimationClip> clip,
              std::string_view funcName, std::function<void()> func, float time) {
  return AddAnimationEvent::AddEvent(atr, clip, std::string(funcName), std::move(func), time);
}
bool AddEventDelay(AddAnimationEvent& a, engine::Animator* atr,
                   std::shared_ptr<engine::AnimationClip> clip, std::string_view funcName,
                   std::function<void()> func, float time) {
  return a.AddEventDelay(atr, clip, std::string(funcName), std::move(func), time);
}
void InvokeFunc(AddAnimationEvent& a, std::string_view name) {
  a.InvokeFunc(std::string(name));
}

}  // namespace

void BindSceneEffects(engine::LuaEnv& env) {
  // m_IsFlash is bound as a plain field: writing false halts the pulse where it is, without the
  // reset of colour and ratio that StopFlashEffect does.
  engine::ObjectClass<CFlashModel, engine::Component>(env, "", "CFlashModel")
      .Static<&AddFlashEffect>("AddFlashEffect", {"go"})
      .Method<&CFlashModel::PlayFlashEffect>("PlayFlashEffect", {"col", "flashPower", "flashSpeed"})
      .Method<&CFlashModel::SetColorEffect>("SetColorEffect", {"col", "power"})
      .Method<&CFlashModel::StopFlashEffect>("StopFlashEffect")
      .Property<&SelfRendererOf, &SetSelfRendererOf>("selfRenderer")
      .Field<&CFlashModel::m_IsFlash>("m_IsFlash");

  // The centre offsets reach the material in OnCreate only, so a later write from a script does
  // not move the effect centre.
  engine::ObjectClass<CMapItemEffect, engine::Component>(env, "", "CMapItemEffect")
      .Method<&ShowUnlockEffect>("ShowUnlockEffect", {"duration", "lf", "lt"})
      .Method<&CMapItemEffect::SetBlend>("SetBlend", {"value"})
      .Field<&CMapItemEffect::centerOffsetX>("centerOffsetX")
      .Field<&CMapItemEffect::centerOffsetY>("centerOffsetY");

  // AddScript and AddEvent are static and need no component; the delayed form, removal and
  // invoking act on an instance.
  engine::ObjectClass<AddAnimationEvent, engine::Component>(env, "", "AddAnimationEvent")
      .Static<&AddScript>("AddScript", {"obj"})
      .Static<&AddEvent>("AddEvent", {"atr", "clip", "funcName", "func", "time"})
      .Method<&AddEventDelay>("AddEventDelay", {"atr", "clip", "funcName", "func", "time"})
      .Method<&AddAnimationEvent::RemoveEvent>("RemoveEvent", {"name"})
      .Method<&InvokeFunc>("InvokeFunc", {"name"});
}

}  // namespace host
