// Lua bindings of the scene graph: engine.Object, engine.SceneObject, engine.Component,
// engine.Transform, engine.Space, engine.SceneManager and engine.LoadSceneMode, the object
// statics engine.Instantiate / engine.Destroy / engine.KeepAcrossScenes, and engine.IsNull
// (true for nil, for destroyed objects and for objects whose destroy has been asked for).
#pragma once

namespace engine {

class LuaEnv;

// Registers everything above. The math types (RegisterMathBindings) must be registered in
// the same environment for positions and rotations to reach scripts.
void BindBase(LuaEnv& env);

// The Transform part of BindBase (lua_transform.cpp).
void BindTransform(LuaEnv& env);

}  // namespace engine
