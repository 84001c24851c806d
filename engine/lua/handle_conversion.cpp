/*
 * Reads a Lua value as a Handle, testing the class before the box's kind, so a wrong type is
 * reported ahead of a destroyed object.
 */
#include "engine/lua/traits.h"

namespace engine::lua_detail {

Handle HandleAt(lua_State* L, int idx, const TypeRecord* want) {
  if (lua_isnoneornil(L, idx)) {
    return {};
  }
  Box* box = ToBox(L, idx);
  if (box == nullptr || !IsA(box->type, want)) {
    ThrowExpected(L, idx, DisplayName(want));
  }
  if (box->kind == BoxKind::Handle) {
    return box->handleValue();
  }
  if (box->kind == BoxKind::Finalised) {
    throw ObjectDestroyedError();
  }
  // The pointer is typed as the box's class, hence its own handleOf, not want's.
  if (box->type->handleOf != nullptr && box->ptr != nullptr) {
    return box->type->handleOf(box->ptr);
  }
  throw ConversionError(std::string("a ") + DisplayName(want) +
                        " held by handle expected, got a plain object");
}

}  // namespace engine::lua_detail
