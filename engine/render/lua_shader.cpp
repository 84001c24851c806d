/*
 * Exposes shader look-up, names and equality to Lua through three small adapter functions.
 */
#include "engine/render/lua_shader.h"

#include <memory>
#include <string>

#include "engine/lua/binding.h"
#include "engine/render/shader.h"

namespace engine {
namespace {

std::string NameOf(const Shader& s) {
  return s.name();
}
std::shared_ptr<Shader> Find(std::string_view name) {
  return Shader::Find(name);
}
// Compares names, not addresses. Lua table keys ignore __eq, so two equal shader objects can still
// be separate keys.
bool SameShader(const Shader& a, const Shader& b) {
  return a.name() == b.name();
}

}  // namespace

void BindShader(LuaEnv& env) {
  Class<Shader>(env, "engine", "Shader")
      .Property<&NameOf>("name")
      .Static<&Find>("Find", {"name"})
      .Meta<&SameShader>("__eq");
}

}  // namespace engine
