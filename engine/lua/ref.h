// References from C++ to Lua values: LuaRef (any value), LuaTable and LuaFunction. Each holds
// a registry reference, so the value stays alive while the reference does. Once the
// environment has been disposed every operation throws ScriptError instead of touching freed
// memory; destroying a reference is always safe.
//
// Every operation that may run Lua code (metamethods, calls) runs it protected: a Lua error
// comes back as ScriptError with the message and the traceback.
#pragma once

#include <fmt/format.h>
#include <lua.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/lua/call_scope.h"
#include "engine/lua/script_error.h"
#include "engine/lua/stack_guard.h"
#include "engine/lua/traits.h"

namespace engine {

class LuaName;

namespace lua_detail {

// The message handler for protected calls: adds the traceback to the error message.
int MessageHandler(lua_State* L);
// Throws the ScriptError for the error value on top of the stack.
[[noreturn]] void ThrowCallError(lua_State* L);
// Runs a pcall whose function and arguments sit above the message handler at `handler`.
// On error throws ScriptError (the caller's StackRestore cleans up).
inline void ProtectedCall(lua_State* L, int nargs, int nresults, int handler) {
  if (lua_pcall(L, nargs, nresults, handler) != LUA_OK) [[unlikely]] {
    ThrowCallError(L);
  }
}
// Reads the error on top of the stack, drops the top `count` values, and throws it as a
// ScriptError: for calls that know their stack layout and did not save the depth.
[[noreturn]] void ThrowCallErrorAndPop(lua_State* L, int count);
// Drops the top `count` values when the scope ends, however it ends.
class PopOnExit {
 public:
  PopOnExit(lua_State* L, int count) : m_L(L), m_Count(count) {}
  PopOnExit(const PopOnExit&) = delete;
  PopOnExit& operator=(const PopOnExit&) = delete;
  ~PopOnExit() { lua_settop(m_L, -m_Count - 1); }

 private:
  lua_State* m_L;
  int m_Count;
};
// Arguments whose push cannot throw (numbers, booleans, strings): a call with only these knows
// its stack layout from the top, so it needs no saved depth.
template <class A, class P = PushType<A>>
inline constexpr bool kPushCannotThrow =
    std::is_arithmetic_v<P> || std::is_same_v<P, std::string> ||
    std::is_same_v<P, std::string_view> || std::is_same_v<P, const char*>;
template <class... A>
inline constexpr bool kPlainArgs = (... && kPushCannotThrow<A>);
// Method names: a C string is pushed through Lua's cache of C strings, which spares hashing
// the name on every call; a view has no terminating NUL to hand it, so it is hashed each time.
inline void PushName(lua_State* L, const char* name) noexcept {
  lua_pushstring(L, name);
}
inline void PushName(lua_State* L, std::string_view name) noexcept {
  lua_pushlstring(L, name.data(), name.size());
}
// A name held in the registry (LuaTable::Name): one indexed read, no hashing, no compare.
inline void PushName(lua_State* L, const LuaName* name) noexcept;
// The text of a method name, for messages.
inline std::string_view NameText(std::string_view name) noexcept {
  return name;
}
inline std::string_view NameText(const LuaName* name) noexcept;
// Stack: a table (never another value: a raw lookup needs one). Pushes table[name] and returns
// true when the table itself holds a function under `name` (a raw lookup): t[name] is then that
// function whatever the metatable says, and the lookup ran no Lua code, so it needs no
// protection. Otherwise pushes nothing and returns false.
template <class Name>
[[gnu::always_inline]] inline bool PushPlainMethod(lua_State* L, Name name) noexcept {
  PushName(L, name);
  if (lua_rawget(L, -2) == LUA_TFUNCTION) {
    return true;
  }
  lua_pop(L, 1);
  return false;
}
// Stack: table key -> value, with metamethods, protected.
void ProtectedGet(lua_State* L);
// Stack: table key value -> (nothing), with metamethods, protected.
void ProtectedSet(lua_State* L);
// Throws the ScriptError for reading the value at `idx` as `expected`.
[[noreturn]] void ThrowBadValue(std::string_view what, const ConversionError& error);

// Pushes every argument of a C++ -> Lua call.
template <class... A>
void PushArgs([[maybe_unused]] lua_State* L, const A&... args) {
  (LuaTraits<PushType<A>>::Push(L, args), ...);
}

// Reading the results of a C++ -> Lua call.
template <class R>
struct Results {
  static_assert(!std::is_same_v<R, std::string_view> && !std::is_same_v<R, const char*>,
                "a view would outlive its Lua string: read std::string");
  static constexpr int kCount = 1;
  static R Read(lua_State* L, int first) { return LuaTraits<R>::Get(L, first); }
};
template <>
struct Results<void> {
  static constexpr int kCount = 0;
  static void Read(lua_State*, int) {}
};
template <class... T>
struct Results<std::tuple<T...>> {
  static constexpr int kCount = sizeof...(T);
  static std::tuple<T...> Read(lua_State* L, int first) {
    return ReadAll(L, first, std::index_sequence_for<T...>{});
  }
  template <std::size_t... I>
  static std::tuple<T...> ReadAll(lua_State* L, int first, std::index_sequence<I...>) {
    return std::tuple<T...>{LuaTraits<T>::Get(L, first + static_cast<int>(I))...};
  }
};

// Inlined: on the path of every call into Lua, where a call of its own would cost more than
// the read.
template <class R>
[[gnu::always_inline]] inline R ReadResults(lua_State* L, int first, std::string_view what) {
  try {
    return Results<R>::Read(L, first);
  } catch (const ConversionError& e) {
    ThrowBadValue(what, e);
  }
}

// The one path of every call from C++ into Lua (LuaFunction::Call, LuaTable::CallMethod).
// `pushCallee` pushes the function and whatever goes to it before the arguments (the table of a
// method call) and returns how many of those are arguments. The message handler goes in
// first, just under the function, so the call finds it from the top of the stack and needs no
// saved depth; what the call pushed (handler, function, results) is gone when it returns or
// throws, so the stack is left as found. Nothing here allocates.
template <class R, class PushCallee, class... A>
[[gnu::always_inline]] inline R CallProtected(lua_State* L, std::string_view what,
                                              PushCallee pushCallee, const A&... args) {
  constexpr int kResults = Results<R>::kCount;
  if constexpr (kPlainArgs<A...>) {
    lua_pushcfunction(L, &MessageHandler);
    const int nargs = pushCallee(L) + static_cast<int>(sizeof...(A));
    PushArgs(L, args...);
    if (lua_pcall(L, nargs, kResults, -(nargs + 2)) != LUA_OK) [[unlikely]] {
      ThrowCallErrorAndPop(L, 2);  // the error and the handler
    }
  } else {
    // A push that throws (a reference of another environment, say) leaves a partial call.
    const int base = lua_gettop(L);
    lua_pushcfunction(L, &MessageHandler);
    const int nargs = pushCallee(L) + static_cast<int>(sizeof...(A));
    try {
      PushArgs(L, args...);
    } catch (...) {
      lua_settop(L, base);
      throw;
    }
    if (lua_pcall(L, nargs, kResults, -(nargs + 2)) != LUA_OK) [[unlikely]] {
      ThrowCallErrorAndPop(L, 2);
    }
  }
  PopOnExit pop(L, kResults + 1);  // the results and the handler
  return ReadResults<R>(L, -kResults, what);
}

}  // namespace lua_detail

class LuaRef {
 public:
  LuaRef() = default;
  LuaRef(const LuaRef& other);
  LuaRef(LuaRef&& other) noexcept;
  LuaRef& operator=(const LuaRef& other);
  LuaRef& operator=(LuaRef&& other) noexcept;
  ~LuaRef();

  // A reference to the value at `idx` of a state made by LuaEnv (none reads as nil).
  static LuaRef FromStack(lua_State* L, int idx);

  bool isNil() const { return m_Ref == LUA_NOREF || m_Ref == LUA_REFNIL; }
  explicit operator bool() const { return !isNil(); }
  // False once the environment has been disposed (or for a reference never bound to one).
  bool alive() const { return m_Env != nullptr && !m_Env->disposed(); }
  // LUA_TNIL, LUA_TTABLE, ...; throws ScriptError after Dispose.
  int type() const;
  std::string typeName() const;

  // The value as a T; ScriptError when it does not convert.
  template <class T>
  T As() const {
    static_assert(!std::is_same_v<T, std::string_view> && !std::is_same_v<T, const char*>,
                  "a view would outlive its Lua string: read std::string");
    lua_detail::CallScope scope(envForUse());
    lua_State* L = scope.state();
    StackRestore restore(L);
    PushInto(L);
    try {
      return LuaTraits<T>::Get(L, -1);
    } catch (const ConversionError& e) {
      lua_detail::ThrowBadValue("Lua value", e);
    }
  }
  template <class T>
  bool Is() const {
    lua_detail::CallScope scope(envForUse());
    lua_State* L = scope.state();
    StackRestore restore(L);
    PushInto(L);
    return LuaTraits<T>::Is(L, -1);
  }

  // Pushes the value onto `L`, which must belong to the same environment.
  void Push(lua_State* L) const;

  // Raw equality (no metamethods); two nils are equal.
  friend bool operator==(const LuaRef& a, const LuaRef& b);

 protected:
  // The environment for an operation; throws ScriptError when it is gone.
  lua_detail::EnvCore* envForUse() const {
    if (m_Env == nullptr) [[unlikely]] {
      ThrowUnbound();
    }
    return m_Env.get();
  }
  // Pushes onto a state already checked to be this environment's.
  void PushInto(lua_State* L) const {
    if (isNil()) {
      lua_pushnil(L);
    } else {
      lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref);
    }
  }
  [[noreturn]] static void ThrowUnbound();
  void Release() noexcept;

  std::shared_ptr<lua_detail::EnvCore> m_Env;
  int m_Ref = LUA_NOREF;
};

// A method name held as a Lua string of one environment (made by LuaTable::Name). Calling with
// it pushes the string from the registry, which skips the whole-name compare that Lua's cache
// of C strings makes on every push: for the calls made every frame. The function is still
// looked up by name on every call, so a script that replaces it is heard at once.
class LuaName : public LuaRef {
 public:
  LuaName() = default;
  const char* text() const { return m_Text; }
  // Pushes the string onto a state of its environment (checked by the caller).
  void PushTo(lua_State* L) const noexcept { lua_rawgeti(L, LUA_REGISTRYINDEX, m_Ref); }
  // Whether the name can be pushed for calls into `env`.
  bool heldIn(const lua_detail::EnvCore* env) const { return m_Env.get() == env && !isNil(); }

 private:
  friend class LuaTable;
  const char* m_Text = "";  // a string literal: it outlives every name made from it
};

class LuaTable : public LuaRef {
 public:
  LuaTable() = default;
  // A table or nil at `idx`; anything else is a ConversionError.
  static LuaTable FromStack(lua_State* L, int idx);

  // t[key], metamethods included.
  template <class V = LuaRef, class K>
  V Get(const K& key) const {
    lua_detail::CallScope scope(envForUse());
    lua_State* L = scope.state();
    StackRestore restore(L);
    PushInto(L);
    LuaTraits<PushType<K>>::Push(L, key);
    lua_detail::ProtectedGet(L);
    return lua_detail::ReadResults<V>(L, -1, "table field");
  }
  // t[key] = value, metamethods included.
  template <class K, class V>
  void Set(const K& key, const V& value) const {
    lua_detail::CallScope scope(envForUse());
    lua_State* L = scope.state();
    StackRestore restore(L);
    PushInto(L);
    LuaTraits<PushType<K>>::Push(L, key);
    LuaTraits<PushType<V>>::Push(L, value);
    lua_detail::ProtectedSet(L);
  }
  // The raw length (#t without __len).
  std::size_t Length() const;
  // Every key and value, in the table's own order.
  std::vector<std::pair<LuaRef, LuaRef>> Pairs() const;
  // Whether t[name] is something callable.
  bool HasFunction(std::string_view name) const;

  // Calls t:name(args...): the function found under `name`, with the table first. A missing
  // function raises the script error "no such function NAME". A C string (a literal) is the
  // quicker name: see PushName.
  template <class R = void, class... A>
  [[gnu::always_inline]] R CallMethod(const char* name, const A&... args) const {
    return CallNamed<R>(name, args...);
  }
  template <class R = void, class... A>
  [[gnu::always_inline]] R CallMethod(std::string_view name, const A&... args) const {
    return CallNamed<R>(name, args...);
  }
  // The same with a name made by Name(); a name of another environment (or made from a nil
  // table) is pushed as text, so the call behaves the same either way.
  template <class R = void, class... A>
  [[gnu::always_inline]] R CallMethod(const LuaName& name, const A&... args) const {
    if (!name.heldIn(m_Env.get())) [[unlikely]] {
      return CallNamed<R>(name.text(), args...);
    }
    return CallNamed<R>(&name, args...);
  }
  // `text` (a string literal) as a name of this table's environment, for CallMethod. A nil
  // table gives a name that calls push as text.
  LuaName Name(const char* text) const;

 private:
  template <class R, class Name, class... A>
  [[gnu::always_inline]] R CallNamed(Name name, const A&... args) const {
    if (isNil()) {
      throw ScriptError(
          fmt::format("attempt to call method '{}' of a nil table", lua_detail::NameText(name)));
    }
    lua_detail::CallScope scope(envForUse());
    return lua_detail::CallProtected<R>(
        scope.state(), "method result",
        [this, name](lua_State* L) noexcept {
          PushInto(L);  // a table: a LuaTable holds nothing else, and it is not nil here
          if (lua_detail::PushPlainMethod(L, name)) {
            lua_insert(L, -2);  // the function, then the table as its first argument
            return 1;
          }
          // Metamethods or a missing function: the lookup runs protected, inside the call.
          lua_pushcfunction(L, &CallMethodTrampoline);
          lua_insert(L, -2);
          lua_detail::PushName(L, name);
          return 2;
        },
        args...);
  }
  static int CallMethodTrampoline(lua_State* L);
};

namespace lua_detail {
inline void PushName(lua_State* L, const LuaName* name) noexcept {
  name->PushTo(L);
}
inline std::string_view NameText(const LuaName* name) noexcept {
  return name->text();
}
}  // namespace lua_detail

class LuaFunction : public LuaRef {
 public:
  LuaFunction() = default;
  // A function (or a callable value) or nil at `idx`; anything else is a ConversionError.
  static LuaFunction FromStack(lua_State* L, int idx);

  // Calls the function; R may be void, a single type or a std::tuple of results.
  template <class R = void, class... A>
  [[gnu::always_inline]] R Call(const A&... args) const {
    lua_detail::CallScope scope(envForUse());
    return lua_detail::CallProtected<R>(
        scope.state(), "function result",
        [this](lua_State* L) noexcept {
          PushInto(L);
          return 0;
        },
        args...);
  }
};

// ---- conversions -------------------------------------------------------------------------------

template <>
struct LuaTraits<LuaRef> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State*, int) noexcept { return true; }
  static LuaRef Get(lua_State* L, int idx) { return LuaRef::FromStack(L, idx); }
  static void Push(lua_State* L, const LuaRef& r) { r.Push(L); }
  static std::string Name() { return "any"; }
};

template <>
struct LuaTraits<LuaTable> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_istable(L, idx) || lua_isnoneornil(L, idx);
  }
  static LuaTable Get(lua_State* L, int idx) { return LuaTable::FromStack(L, idx); }
  static void Push(lua_State* L, const LuaTable& r) { r.Push(L); }
  static std::string Name() { return "table"; }
};

namespace lua_detail {
bool IsCallable(lua_State* L, int idx) noexcept;
}

template <>
struct LuaTraits<LuaFunction> {
  static constexpr bool kOptional = true;
  static bool Is(lua_State* L, int idx) noexcept {
    return lua_isnoneornil(L, idx) || lua_detail::IsCallable(L, idx);
  }
  static LuaFunction Get(lua_State* L, int idx) { return LuaFunction::FromStack(L, idx); }
  static void Push(lua_State* L, const LuaFunction& r) { r.Push(L); }
  static std::string Name() { return "function"; }
};

}  // namespace engine
