// Exposes the resource manager and the scene-object pools to scripts under their own global
// names: CLoadInfo (fields; loadCompleted takes a Lua function called with resName, the bundle,
// resType and otherInfo as an array), CResourceMgr, EResType, CSceneObjectPool and
// CSceneObjectPoolMgr. Needs engine.Bundle and the asset classes (engine::BindAssets).
#pragma once

namespace engine {
class LuaEnv;
}

namespace host {

void BindResource(engine::LuaEnv& env);

}  // namespace host
