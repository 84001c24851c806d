#include "engine/lua/callback.h"

namespace engine::lua_detail {

namespace {

const char kFunctionBoxKey = 0;

// Block layout: this header, then the std::function at kBoxAlign.
struct FunctionBoxHeader {
  void (*destroy)(void*);
};
static_assert(sizeof(FunctionBoxHeader) <= kBoxAlign);

int FunctionBoxGc(lua_State* L) {
  auto* header = static_cast<FunctionBoxHeader*>(lua_touserdata(L, 1));
  if (header != nullptr && header->destroy != nullptr) {
    header->destroy(reinterpret_cast<unsigned char*>(header) + kBoxAlign);
    header->destroy = nullptr;
  }
  return 0;
}

}  // namespace

void* NewFunctionBox(lua_State* L, std::size_t size) {
  auto* block = static_cast<unsigned char*>(lua_newuserdatauv(L, kBoxAlign + size, 0));
  new (block) FunctionBoxHeader{nullptr};  // no destructor until the function is in place
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kFunctionBoxKey) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &FunctionBoxGc);
    lua_setfield(L, -2, "__gc");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kFunctionBoxKey);
  }
  lua_setmetatable(L, -2);
  return block + kBoxAlign;
}

void SealFunctionBox(lua_State* L, void (*destroy)(void*)) {
  static_cast<FunctionBoxHeader*>(lua_touserdata(L, -1))->destroy = destroy;
}

void* FunctionAt(lua_State* L, int idx, void (*destroy)(void*)) {
  // The upvalue is reachable through debug.setupvalue: only a live box of this very function
  // type (same metatable, same destructor) is taken.
  void* block = lua_touserdata(L, idx);
  bool ours = lua_type(L, idx) == LUA_TUSERDATA && lua_rawlen(L, idx) >= kBoxAlign &&
              static_cast<FunctionBoxHeader*>(block)->destroy == destroy &&
              lua_getmetatable(L, idx) != 0;
  if (ours) {
    ours = lua_rawgetp(L, LUA_REGISTRYINDEX, &kFunctionBoxKey) == LUA_TTABLE &&
           lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
  }
  if (!ours) {
    throw ScriptError("the bound function's state was replaced");
  }
  return static_cast<unsigned char*>(block) + kBoxAlign;
}

}  // namespace engine::lua_detail
