// Scripts' view of 3D text: engine.TextMesh and engine.TextAlignment.
#pragma once

namespace engine {

class LuaEnv;

void BindTextMesh(LuaEnv& env);

}  // namespace engine
