// Shader: the name of a way of drawing, as materials name it ("UI/Default"). The shader
// programs are content of the game and the window layer, outside the engine, so a shader here
// is its name only: Find gives the one Shader object of a name (the same object every time
// within a run), which scripts compare and hand on.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class Shader {
 public:
  explicit Shader(std::string name) : m_Name(std::move(name)) {}

  const std::string& name() const { return m_Name; }

  // The shader of that name; nullptr for an empty name.
  static std::shared_ptr<Shader> Find(std::string_view name);

 private:
  std::string m_Name;
};

}  // namespace engine
