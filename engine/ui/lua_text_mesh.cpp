/*
 * Registers the 3D text component and its alignment names with Lua, routing the text property
 * through two small helpers and binding the other properties straight to the TextMesh accessors.
 */
#include "engine/ui/lua_text_mesh.h"

#include <string>

#include "engine/base/lua_ref.h"
#include "engine/lua/bind_enum_names.h"
#include "engine/lua/binding.h"
#include "engine/ui/text_mesh.h"

namespace engine {
namespace {

std::string TextOf(const TextMesh& t) {
  return t.text();
}
// The view need only last for the call: a string of its own is built from it and handed to
// setText.
void SetTextOf(TextMesh& t, std::string_view text) {
  t.setText(std::string(text));
}

}  // namespace

void BindTextMesh(LuaEnv& env) {
  ObjectClass<TextMesh, Component>(env, "TextMesh")
      .Property<&TextOf, &SetTextOf>("text")
      .Property<&TextMesh::fontSize, &TextMesh::setFontSize>("fontSize")
      .Property<&TextMesh::characterSize, &TextMesh::setCharacterSize>("characterSize")
      .Property<&TextMesh::lineSpacing, &TextMesh::setLineSpacing>("lineSpacing")
      .Property<&TextMesh::anchor, &TextMesh::setAnchor>("anchor")
      .Property<&TextMesh::alignment, &TextMesh::setAlignment>("alignment")
      .Property<&TextMesh::tabSize, &TextMesh::setTabSize>("tabSize")
      .Property<&TextMesh::richText, &TextMesh::setRichText>("richText")
      .Property<&TextMesh::color, &TextMesh::setColor>("color")
      .Property<&TextMesh::offsetZ, &TextMesh::setOffsetZ>("offsetZ");
  // Goes into the engine table beside the class, not inside it.
  BindEnumNames<TextAlignment>(env, "engine", "TextAlignment");
}

}  // namespace engine
