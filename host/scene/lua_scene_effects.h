// Scripts' view of the scene effects: CFlashModel and CMapItemEffect (exposed host classes),
// and AddAnimationEvent, which scripts reach as well so that they can hang callbacks on clips.
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindSceneEffects(engine::LuaEnv& env);

}  // namespace host
