/*
 * Builds, finds and checks the userdata boxes that stand for C++ objects in Lua. A typed push asks
 * PushCached for an existing box and, on a miss, has one built, given its class metatable and
 * recorded in the identity table; value boxes skip that table and take two steps, NewValueBox and
 * then SealValueBox. Reads check the class through the base links, then use the stored pointer or
 * resolve the handle again. BoxGc marks a box Finalised, and readers and cache lookups refuse it
 * from then on.
 */
#include "engine/lua/object_stack.h"

#include "engine/lua/detail/boxes.h"
#include "engine/lua/detail/env_state.h"
#include "engine/lua/detail/type_names.h"

#include <cxxabi.h>
#include <fmt/format.h>

#include <cstdlib>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace engine::lua_detail {

namespace {

// Registry key of the identity table.
const char kIdentityKey = 0;

// Falls back to the mangled name when demangling fails. The demangler allocates its buffer with
// malloc, so the text is copied before the free.
std::string Demangle(const std::type_info& type) {
  int status = 0;
  char* name = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  std::string result = status == 0 && name != nullptr ? name : type.name();
  std::free(name);
  return result;
}

// Slot in the high half, generation in the low: slot 1, generation 2 gives 4294967298. A reused
// slot with a new generation therefore never finds the old object's box.
lua_Integer HandleKey(Handle h) {
  return static_cast<lua_Integer>((std::uint64_t{h.slot} << 32) | h.generation);
}

// Pushes the metatable of `record`; throws when the class is not registered here.
void PushMetatable(lua_State* L, const TypeRecord* record) {
  // The lookup pushes a value even when it is nil, so it is popped before the throw to keep the
  // stack level.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, record) != LUA_TTABLE) {
    lua_pop(L, 1);
    ThrowUnregistered(record);
  }
}

// Pushes the identity table. The registry is reachable through debug.getregistry: a value
// that is not a table there is replaced by a fresh table (the cache starts over).
void PushIdentityTable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kIdentityKey) == LUA_TTABLE) [[likely]] {
    return;
  }
  lua_pop(L, 1);
  // Installing leaves nothing on the stack, so the new table has to be fetched again.
  InstallIdentityTable(L);
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kIdentityKey);
}

// Lua hands out raw memory, so every header field is set here. The caller fills in the pointer or
// handle before attaching the metatable.
Box* NewBox(lua_State* L, std::size_t size, const TypeRecord* record, BoxKind kind) {
  void* mem = lua_newuserdatauv(L, size, 0);
  Box* box = new (mem) Box;
  box->ptr = nullptr;
  box->type = record;
  box->magic = kBoxMagic;
  box->kind = kind;
  return box;
}

}  // namespace

bool IsA(const TypeRecord* from, const TypeRecord* to) noexcept {
  if (from == to) {
    return true;
  }
  for (const BaseLink& link : from->bases) {
    if (IsA(link.base, to)) {
      return true;
    }
  }
  return false;
}

// Applies each link's upcast on the way, because a base may sit at another address: with a second
// base at offset 16, 0x1000 becomes 0x1010. The first path that reaches `to` wins; null means
// there is none.
void* CastTo(const TypeRecord* from, const TypeRecord* to, void* p) noexcept {
  if (from == to) {
    return p;
  }
  for (const BaseLink& link : from->bases) {
    if (void* q = CastTo(link.base, to, link.upcast(p))) {
      return q;
    }
  }
  return nullptr;
}

const TypeRecord* FindRecord(lua_State* L, const std::type_info& type) noexcept {
  const EnvState* env = EnvState::From(L);
  return env != nullptr ? env->FindRecord(type) : nullptr;
}

std::string DisplayName(const TypeRecord* record) {
  const TypeNames::Names* n = t_ActiveNames != nullptr ? t_ActiveNames->Find(record) : nullptr;
  return n != nullptr ? n->name : Demangle(*record->cppType);
}

std::string QualifiedName(const TypeRecord* record) {
  const TypeNames::Names* n = t_ActiveNames != nullptr ? t_ActiveNames->Find(record) : nullptr;
  return n != nullptr ? n->qualified : Demangle(*record->cppType);
}

// Unlike the class names above, an enum without a registered name reads as "integer", not as its
// C++ name.
std::string EnumName(const TypeRecord* record) {
  const TypeNames::Names* n = t_ActiveNames != nullptr ? t_ActiveNames->Find(record) : nullptr;
  return n != nullptr ? n->qualified : "integer";
}

// Looks in the names of L's own environment, not in t_ActiveNames. The result can point into that
// table's string, so don't keep it.
const char* NameIn(lua_State* L, const TypeRecord* record) noexcept {
  EnvState* env = EnvState::From(L);
  const TypeNames::Names* n = env != nullptr ? env->names().Find(record) : nullptr;
  return n != nullptr ? n->name.c_str() : "object";
}

std::string TypeNameAt(lua_State* L, int idx) {
  if (Box* box = ToBox(L, idx)) {
    return NameIn(L, box->type);
  }
  int type = lua_type(L, idx);
  return type == LUA_TNONE ? "no value" : lua_typename(L, type);
}

void ThrowExpected(lua_State* L, int idx, std::string_view expected) {
  throw ConversionError(fmt::format("{} expected, got {}", expected, TypeNameAt(L, idx)));
}

void ThrowUnregistered(const TypeRecord* record) {
  throw std::logic_error(
      fmt::format("class {} is not registered with this Lua environment", DisplayName(record)));
}

// A null box is accepted and reported as a type mismatch.
void* ObjectAtSlow(lua_State* L, int idx, Box* box, const TypeRecord* want) {
  if (box == nullptr || !IsA(box->type, want)) {
    ThrowExpected(L, idx, DisplayName(want));
  }
  void* p = box->ptr;
  if (box->kind == BoxKind::Handle) {
    p = box->type->resolve(box->handleValue());
  }
  // Covers both a stale handle and a finalised box, whose pointer BoxGc cleared.
  if (p == nullptr) {
    throw ObjectDestroyedError();
  }
  return CastTo(box->type, want, p);
}

bool IsObjectOf(lua_State* L, int idx, const TypeRecord* want) noexcept {
  Box* box = ToBox(L, idx);
  return box != nullptr && IsA(box->type, want);
}

bool HasMetatable(lua_State* L, const TypeRecord* record) {
  bool found = lua_rawgetp(L, LUA_REGISTRYINDEX, record) == LUA_TTABLE;
  lua_pop(L, 1);
  return found;
}

// A borrowed box cannot serve a shared push, since it would not keep the object alive. The caller
// then stores a Shared box under the same key, and later borrowed pushes find that one.
bool PushCached(lua_State* L, const void* key, const TypeRecord* want, bool needShared) {
  PushIdentityTable(L);
  lua_rawgetp(L, -1, key);
  Box* box = ToBox(L, -1);
  if (box != nullptr && box->kind != BoxKind::Finalised && IsA(box->type, want) &&
      (!needShared || box->kind == BoxKind::Shared)) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

// Handle keys are integers and pointer keys are light userdata, so both share one table without
// clashing.
bool PushCached(lua_State* L, Handle key, const TypeRecord* want) {
  PushIdentityTable(L);
  lua_rawgeti(L, -1, HandleKey(key));
  Box* box = ToBox(L, -1);
  if (box != nullptr && box->kind == BoxKind::Handle && IsA(box->type, want)) {
    lua_remove(L, -2);
    return true;
  }
  lua_pop(L, 2);
  return false;
}

void PushBorrowedBox(lua_State* L, const void* key, const TypeRecord* record, void* object) {
  // Fetched first, so an unregistered class throws before a box exists.
  PushMetatable(L, record);
  Box* box = NewBox(L, sizeof(Box), record, BoxKind::Borrowed);
  box->ptr = object;
  lua_rotate(L, -2, 1);  // ... box mt
  lua_setmetatable(L, -2);
  PushIdentityTable(L);
  // The store pops its value, so it gets a copy and the box stays on top for the caller.
  lua_pushvalue(L, -2);
  lua_rawsetp(L, -2, key);
  lua_pop(L, 1);
}

void PushSharedBox(lua_State* L, const void* key, const TypeRecord* record, void* object,
                   std::shared_ptr<void> owner) {
  PushMetatable(L, record);
  Box* box = NewBox(L, kPayloadOffset + sizeof(std::shared_ptr<void>), record, BoxKind::Shared);
  // The owner must be constructed before the metatable is set; otherwise the collector could run
  // BoxGc on raw memory.
  new (PayloadOf(box)) std::shared_ptr<void>(std::move(owner));
  box->ptr = object;
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
  PushIdentityTable(L);
  lua_pushvalue(L, -2);
  lua_rawsetp(L, -2, key);
  lua_pop(L, 1);
}

void PushHandleBox(lua_State* L, Handle handle, const TypeRecord* record) {
  PushMetatable(L, record);
  Box* box = NewBox(L, sizeof(Box), record, BoxKind::Handle);
  // Only the handle is kept and ptr stays null, so each access has to resolve it.
  box->handle = Box::HandleBits{handle.slot, handle.generation};
  lua_rotate(L, -2, 1);
  lua_setmetatable(L, -2);
  PushIdentityTable(L);
  lua_pushvalue(L, -2);
  lua_rawseti(L, -2, HandleKey(handle));
  lua_pop(L, 1);
}

void* NewValueBox(lua_State* L, const TypeRecord* record, std::size_t size) {
  if (!HasMetatable(L, record)) {
    ThrowUnregistered(record);
  }
  // Until SealValueBox the block has no metatable (so no finaliser) and is not yet a box.
  void* mem = lua_newuserdatauv(L, kPayloadOffset + size, 0);
  Box* box = new (mem) Box;
  box->ptr = nullptr;
  box->type = record;
  // ToBox rejects the block while magic is 0. If the payload's constructor throws, the collector
  // frees it as plain memory and destroys nothing.
  box->magic = 0;
  box->kind = BoxKind::Value;
  return PayloadOf(box);
}

// Expects the block from NewValueBox on top of the stack, with its payload already constructed.
void SealValueBox(lua_State* L, const TypeRecord* record) {
  Box* box = static_cast<Box*>(lua_touserdata(L, -1));
  box->ptr = PayloadOf(box);
  box->magic = kBoxMagic;
  PushMetatable(L, record);
  lua_setmetatable(L, -2);
}

// Borrowed and handle boxes own nothing, so they are only marked. A value that is not a box is
// ignored, as scripts may call this by hand.
int BoxGc(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box == nullptr) {
    return 0;
  }
  if (box->kind == BoxKind::Shared) {
    std::destroy_at(static_cast<std::shared_ptr<void>*>(PayloadOf(box)));
  } else if (box->kind == BoxKind::Value && box->type->destroyValue != nullptr) {
    box->type->destroyValue(box->ptr);
  }
  // A finaliser called twice (by hand, then by the collector) must not destroy twice, and
  // a box read after its finaliser (resurrected, or called by hand) must read as destroyed.
  box->kind = BoxKind::Finalised;
  box->ptr = nullptr;
  return 0;
}

int BoxToString(lua_State* L) {
  Box* box = ToBox(L, 1);
  if (box == nullptr) {
    lua_pushstring(L, luaL_typename(L, 1));
    return 1;
  }
  const char* name = NameIn(L, box->type);
  if (box->kind == BoxKind::Finalised) {
    lua_pushfstring(L, "%s (destroyed)", name);
  } else if (box->kind == BoxKind::Handle) {
    if (box->type->resolve(box->handleValue()) == nullptr) {
      lua_pushfstring(L, "%s (destroyed)", name);
    } else {
      // Slot 7 prints as "#7". The generation is left out, so successive objects in one slot can
      // print alike.
      lua_pushfstring(L, "%s: #%d", name, static_cast<int>(box->handle.slot));
    }
  } else {
    lua_pushfstring(L, "%s: %p", name, box->ptr);
  }
  return 1;
}

// Weak values let a box be collected once scripts drop it; strong ones would keep each shared
// object alive as long as the table.
void InstallIdentityTable(lua_State* L) {
  lua_newtable(L);
  lua_newtable(L);
  lua_pushliteral(L, "v");
  lua_setfield(L, -2, "__mode");
  lua_setmetatable(L, -2);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kIdentityKey);
}

}  // namespace engine::lua_detail
