// Lua bindings of engine/render, in the global table `engine`: engine.Camera (with the static
// property engine.Camera.main), engine.Renderer and its kinds MeshRenderer,
// SkinnedMeshRenderer and SpriteRenderer. renderer.material gives the renderer's own copy of
// its material (made on first access), renderer.sharedMaterial the one it shares.
//
// The scene graph (BindBase), the math types and the assets (BindAssets, for engine.Material
// and engine.Sprite) must be bound in the same environment first.
#pragma once

namespace engine {

class LuaEnv;

void BindRender(LuaEnv& env);

}  // namespace engine
