/*
 * Passes one Lua environment through a fixed run of Bind calls, the engine's first and the host's
 * second. Nothing is stored here and nothing is returned: the result is what the calls leave in
 * the environment. CLuaMgr::Init runs this before it adds the module loader and requires luaMain,
 * so the bindings are in place when the first script line runs.
 */
#include "host/script/exposed_classes.h"

#include "engine/animation/lua_animation.h"
#include "engine/assets/lua_assets.h"
#include "engine/bindings/engine_types.h"
#include "engine/input/lua_input.h"
#include "engine/lua/env.h"
#include "engine/physics/lua_physics.h"
#include "engine/render/lua_render.h"
#include "engine/render/lua_shader.h"
#include "engine/tween/lua_tween.h"
#include "engine/ui/lua_text_mesh.h"
#include "engine/ui/lua_ui.h"
#include "host/platform/lua_platform_sdks.h"
#include "host/resource/lua_resource.h"
#include "host/scene/lua_scene_effects.h"
#include "host/scene/lua_scene_triggers.h"
#include "host/services/lua_audio_mgr.h"
#include "host/services/lua_services.h"
#include "host/services/lua_tween_helper.h"
#include "host/ui/lua_ui_button.h"
#include "host/ui/lua_ui_list.h"
#include "host/ui/lua_ui_particles.h"
#include "host/util/lua_utility.h"

namespace host {

void BindExposedClasses(engine::LuaEnv& env) {
  // Engine types first: host classes derive from their component and object classes, and
  // take and return math values and assets.
  engine::BindEngineTypes(env);
  engine::BindAssets(env);
  engine::BindRender(env);
  engine::BindInput(env);
  engine::BindUi(env);
  engine::BindTween(env);
  engine::BindPhysics(env);
  engine::BindAnimation(env);
  engine::BindShader(env);
  engine::BindTextMesh(env);

  // The host half starts here, so a binding that builds on an engine class belongs below this
  // point. BindScriptHostClasses is declared in this file's own header, the other host binders in
  // their subsystems' headers.
  BindScriptHostClasses(env);
  BindResource(env);
  BindServices(env);
  BindAudioMgr(env);
  BindTweenHelper(env);
  BindUtility(env);
  BindPlatformSdks(env);
  BindUiList(env);
  BindUiButton(env);
  BindUiParticles(env);
  BindSceneTriggers(env);
  BindSceneEffects(env);
}

}  // namespace host
