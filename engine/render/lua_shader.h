// Scripts' view of shaders: engine.Shader (Find by name, name; two shaders of one name are
// equal). A material names its shader in material.shaderName.
#pragma once

namespace engine {

class LuaEnv;

void BindShader(LuaEnv& env);

}  // namespace engine
