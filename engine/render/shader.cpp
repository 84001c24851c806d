/*
 * Keeps one Shader object per name in a table belonging to the current context's state.
 */
#include "engine/render/shader.h"

#include <map>

#include "engine/context/context.h"

namespace engine {
namespace {

struct ShaderState {
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
};

}  // namespace

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  if (name.empty()) {
    return nullptr;
  }
  auto& byName = CurrentState<ShaderState>().byName;
  auto it = byName.find(name);
  // An unknown name gets a new Shader, so a non-null result does not prove that a program exists.
  if (it == byName.end()) {
    it = byName.emplace(std::string(name), std::make_shared<Shader>(std::string(name))).first;
  }
  return it->second;
}

}  // namespace engine
