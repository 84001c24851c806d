// The trampolines: one lua_CFunction per bound C++ function, generated from a template whose
// non-type parameter is the function pointer itself, so a call costs no lookup, no heap and no
// upvalue.
//
// Error crossing. Argument conversion and the bound function itself report failure by throwing
// C++ exceptions. Run() catches everything, copies the message into a per-thread buffer and
// returns; only then, with every C++ object of the call destroyed, does the trampoline raise
// the Lua error. No Lua error ever longjmps over a frame that owns resources.
#pragma once

#include <lua.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/lua/binding_registry.h"
#include "engine/lua/function_traits.h"
#include "engine/lua/out.h"
#include "engine/lua/registration_code.h"
#include "engine/lua/script_error.h"
#include "engine/lua/stack_guard.h"
#include "engine/lua/traits.h"

namespace engine::lua_detail {

enum class CallKind {
  Method,        // obj:Name(...): the object at 1, arguments from 2
  Static,        // Class.Name(...) and constructors: arguments from 1
  Getter,        // obj.name, from __index: the object at 1
  Setter,        // obj.name = v, from __newindex: the object at 1, the value at 3
  StaticGetter,  // Class.name: nothing read
  StaticSetter,  // Class.name = v: the value at 3
};

// ---- the pending error -------------------------------------------------------------------------

// Remembers `message` for RaisePendingError; never throws.
// `located`: the message already starts with the file:line of the script code that raised it.
void SetPendingError(const char* message, bool located = false) noexcept;
// Raises the remembered message as a Lua error, prefixed with the script position.
[[noreturn]] void RaisePendingError(lua_State* L);

[[noreturn]] void ThrowBadArgument(CallKind kind, int position, std::string_view name,
                                   const ConversionError& error);
// The same for the bound function `binding`, named as L's environment names it.
[[noreturn]] void ThrowBadArgument(lua_State* L, CallKind kind, int position, lua_CFunction binding,
                                   const ConversionError& error);

// Reports that `binding` (named as L's environment names it, with the script line that called
// it) left the stack `actual` deep instead of `expected`, and aborts.
[[noreturn]] void BindingUnbalanced(lua_State* L, lua_CFunction binding, int expected, int actual);

template <int (*Body)(lua_State*)>
int Trampoline(lua_State* L);

// Runs `Body` with every C++ exception turned into a pending error (result -1).
template <int (*Body)(lua_State*)>
int Run(lua_State* L) noexcept {
  try {
#if MORNA_LUA_STACK_CHECKS
    // A binding leaves exactly its results above its arguments. Checked here and not with a
    // StackGuard: its source location would keep the long template name of every binding in
    // the program (300 KB for the sample's bindings), between the strings that start-up reads.
    const int top = lua_gettop(L);
    const int results = Body(L);
    if (lua_gettop(L) != top + results) [[unlikely]] {
      BindingUnbalanced(L, &Trampoline<Body>, top + results, lua_gettop(L));
    }
    return results;
#else
    return Body(L);
#endif
  } catch (const ScriptError& e) {
    // An error raised by script code called from here already names its file and line.
    SetPendingError(e.what(), !e.traceback().empty());
  } catch (const std::exception& e) {
    SetPendingError(e.what());
  } catch (...) {
    SetPendingError("unknown C++ exception");
  }
  return -1;
}

template <int (*Body)(lua_State*)>
int Trampoline(lua_State* L) {
  int results = Run<Body>(L);
  if (results < 0) [[unlikely]] {
    RaisePendingError(L);
  }
  return results;
}

// ---- parameters --------------------------------------------------------------------------------

// How one C++ parameter is read: what is stored for the call, and how it is passed on.
template <class P>
struct Param {
  using V = std::remove_cvref_t<P>;
  static_assert(!std::is_lvalue_reference_v<P> || std::is_const_v<std::remove_reference_t<P>>,
                "a non-const reference parameter of a plain type: use Out<T> for results");
  using Storage = V;
  static constexpr int kLuaArgs = 1;
  static constexpr bool kOptional = LuaOptional<V>;
  static Storage Read(lua_State* L, int idx) { return LuaTraits<V>::Get(L, idx); }
  static bool Check(lua_State* L, int idx) noexcept { return LuaTraits<V>::Is(L, idx); }
  static decltype(auto) Pass(Storage& s) {
    if constexpr (std::is_lvalue_reference_v<P>) {
      return static_cast<const V&>(s);
    } else {
      return std::move(s);
    }
  }
  static std::string TypeName() { return LuaTraits<V>::Name(); }
};

// A bound object by reference: the object itself, no copy.
template <class P>
  requires(std::is_reference_v<P> && LuaObject<std::remove_cvref_t<P>>)
struct Param<P> {
  using V = std::remove_cvref_t<P>;
  using Storage = V*;
  static constexpr int kLuaArgs = 1;
  static constexpr bool kOptional = false;
  static Storage Read(lua_State* L, int idx) { return ObjectAt<V>(L, idx); }
  static bool Check(lua_State* L, int idx) noexcept { return LuaTraits<V>::Is(L, idx); }
  static V& Pass(Storage& s) { return *s; }
  static std::string TypeName() { return LuaTraits<V>::Name(); }
};

// A result parameter: nothing is read; its value is pushed after the return value.
template <class T>
struct Param<Out<T>> {
  using Storage = T;
  static constexpr int kLuaArgs = 0;
  static constexpr bool kOptional = true;
  static Storage Read(lua_State*, int) { return T{}; }
  static bool Check(lua_State*, int) noexcept { return true; }
  static Out<T> Pass(Storage& s) { return Out<T>(s); }
  static std::string TypeName() { return LuaTraits<T>::Name(); }
};

// The state itself, for bindings that look at the raw arguments.
template <>
struct Param<lua_State*> {
  using Storage = lua_State*;
  static constexpr int kLuaArgs = 0;
  static constexpr bool kOptional = true;
  static Storage Read(lua_State* L, int) { return L; }
  static bool Check(lua_State*, int) noexcept { return true; }
  static lua_State* Pass(Storage& s) { return s; }
  static std::string TypeName() { return "lua_State"; }
};

template <class P>
inline constexpr bool kIsOut = false;
template <class T>
inline constexpr bool kIsOut<Out<T>> = true;

template <class P>
inline constexpr bool kIsState = std::is_same_v<P, lua_State*>;

// ---- results -----------------------------------------------------------------------------------

// Pushes the value a function declared to return `Ret`; returns the number of values.
template <class Ret, class X>
int PushReturn(lua_State* L, X&& value) {
  using V = std::remove_cvref_t<Ret>;
  if constexpr (IsTuple<V>::value) {
    return std::apply(
        [L](auto&&... items) {
          (LuaTraits<std::remove_cvref_t<decltype(items)>>::Push(L, items), ...);
          return static_cast<int>(sizeof...(items));
        },
        std::forward<X>(value));
  } else if constexpr (std::is_reference_v<Ret> && LuaObject<V>) {
    PushObjectRef<std::remove_reference_t<Ret>>(L, value);
    return 1;
  } else {
    LuaTraits<V>::Push(L, std::forward<X>(value));
    return 1;
  }
}

template <class Ret>
std::string ReturnTypeName() {
  using V = std::remove_cvref_t<Ret>;
  if constexpr (std::is_void_v<Ret>) {
    return "";
  } else if constexpr (IsTuple<V>::value) {
    return []<class... T>(std::tuple<T...>*) {
      std::string s;
      ((s += (s.empty() ? "" : ", ") + LuaTraits<std::remove_cvref_t<T>>::Name()), ...);
      return s;
    }(static_cast<V*>(nullptr));
  } else {
    return LuaTraits<V>::Name();
  }
}

// ---- the generated binding ---------------------------------------------------------------------

template <class... P>
struct ArgPlan {
  static constexpr int kLua[] = {Param<P>::kLuaArgs..., 0};
  static constexpr bool kOpt[] = {Param<P>::kOptional..., true};
  // Stack offset of parameter i from the first argument.
  static constexpr int Offset(std::size_t i) {
    int o = 0;
    for (std::size_t j = 0; j < i; ++j) {
      o += kLua[j];
    }
    return o;
  }
  // Script arguments after skipping the first `skip` parameters: at most, and at least.
  static constexpr int MaxArgs(std::size_t skip) {
    int n = 0;
    for (std::size_t j = skip; j < sizeof...(P); ++j) {
      n += kLua[j];
    }
    return n;
  }
  static constexpr int MinArgs(std::size_t skip) {
    int n = 0;
    int required = 0;
    for (std::size_t j = skip; j < sizeof...(P); ++j) {
      n += kLua[j];
      if (kLua[j] > 0 && !kOpt[j]) {
        required = n;
      }
    }
    return required;
  }
};

template <CallKind K>
constexpr bool kHasSelf = K == CallKind::Method || K == CallKind::Getter || K == CallKind::Setter;

// The parameters of a callable; a member function bound on a derived class reads its object
// as that class (so the object's own record is the one checked).
template <class Sig, class Self, bool kMember = Sig::kMember>
struct ParamsOf {
  using type = typename Sig::Params;
};
template <class Sig, class Self>
struct ParamsOf<Sig, Self, true> {
  template <class First, class... Rest>
  static TypeList<Self&, Rest...> Swap(TypeList<First, Rest...>*);
  using type = std::conditional_t<std::is_void_v<Self>, typename Sig::Params,
                                  decltype(Swap(static_cast<typename Sig::Params*>(nullptr)))>;
};

template <auto Fn, CallKind K, class Self = void>
struct Binding {
  using Sig = Signature<decltype(Fn)>;
  using Ret = typename Sig::Return;
  using Params = typename ParamsOf<Sig, Self>::type;

  static int Body(lua_State* L) { return Expand(L, Params{}); }
  static bool Matches(lua_State* L) noexcept { return MatchAll(L, Params{}); }
  MORNA_REGISTRATION static std::string Describe(std::string_view name) {
    return DescribeAll(name, Params{});
  }
  MORNA_REGISTRATION static BindingRegistry::Signature Types() { return TypesOf(Params{}); }

  static constexpr lua_CFunction kFunction = &Trampoline<&Body>;

 private:
  // Where parameter i is on the stack, and its position in error messages.
  template <class... P>
  static int StackIndex(std::size_t i) {
    if constexpr (K == CallKind::Setter) {
      return i == 0 ? 1 : 3;
    } else if constexpr (K == CallKind::StaticSetter) {
      return 3;
    } else {
      return 1 + ArgPlan<P...>::Offset(i);
    }
  }
  template <class... P>
  static int Position(std::size_t i) {
    return kHasSelf<K> ? ArgPlan<P...>::Offset(i) : 1 + ArgPlan<P...>::Offset(i);
  }

  template <class P, class... All>
  static typename Param<P>::Storage ReadOne(lua_State* L, std::size_t i) {
    try {
      return Param<P>::Read(L, StackIndex<All...>(i));
    } catch (const ConversionError& e) {
      ThrowBadArgument(L, K, (kHasSelf<K> && i == 0) ? 0 : Position<All...>(i), kFunction, e);
    }
  }

  template <class... P>
  static int Expand(lua_State* L, TypeList<P...>) {
    return Invoke<P...>(L, std::index_sequence_for<P...>{});
  }

  template <class... P, std::size_t... I>
  static int Invoke([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    // Braced initialisation reads the arguments left to right.
    std::tuple<typename Param<P>::Storage...> args{ReadOne<P, P...>(L, I)...};
    int results = 0;
    if constexpr (std::is_void_v<Ret>) {
      std::invoke(Fn, Param<P>::Pass(std::get<I>(args))...);
    } else {
      results = PushReturn<Ret>(L, std::invoke(Fn, Param<P>::Pass(std::get<I>(args))...));
    }
    (PushOut<P>(L, std::get<I>(args), results), ...);
    return results;
  }

  template <class P, class S>
  static void PushOut(lua_State* L, S& value, int& results) {
    if constexpr (kIsOut<P>) {
      LuaTraits<S>::Push(L, value);
      ++results;
    }
  }

  template <class... P>
  static bool MatchAll(lua_State* L, TypeList<P...>) {
    constexpr std::size_t skip = kHasSelf<K> ? 1 : 0;
    int given = lua_gettop(L) - static_cast<int>(skip);
    if (given < ArgPlan<P...>::MinArgs(skip) || given > ArgPlan<P...>::MaxArgs(skip)) {
      return false;
    }
    return CheckEach<P...>(L, std::index_sequence_for<P...>{});
  }
  template <class... P, std::size_t... I>
  static bool CheckEach([[maybe_unused]] lua_State* L, std::index_sequence<I...>) {
    constexpr std::size_t skip = kHasSelf<K> ? 1 : 0;
    return ((I < skip || Param<P>::kLuaArgs == 0 || Param<P>::Check(L, StackIndex<P...>(I))) &&
            ...);
  }

  template <class... P>
  static std::string DescribeAll(std::string_view name, TypeList<P...>) {
    constexpr std::size_t skip = kHasSelf<K> ? 1 : 0;
    std::string s = std::string(name) + "(";
    [[maybe_unused]] bool first = true;
    [[maybe_unused]] std::size_t i = 0;
    ((i++ >= skip && Param<P>::kLuaArgs > 0
          ? (s += (first ? "" : ", ") + Param<P>::TypeName(), first = false)
          : false),
     ...);
    return s + ")";
  }

  template <class... P>
  static BindingRegistry::Signature TypesOf(TypeList<P...>) {
    constexpr std::size_t skip = kHasSelf<K> ? 1 : 0;
    BindingRegistry::Signature sig;
    [[maybe_unused]] std::size_t i = 0;
    (
        [&] {
          if (i++ < skip || kIsState<P>) {
            return;
          }
          if constexpr (kIsOut<P>) {
            sig.outs.push_back(&Param<P>::TypeName);
          } else {
            sig.params.push_back(&Param<P>::TypeName);
          }
        }(),
        ...);
    if constexpr (!std::is_void_v<Ret>) {
      sig.result = &ReturnTypeName<Ret>;
    }
    return sig;
  }
};

// ---- fields and generated helpers --------------------------------------------------------------

template <auto M, class T>
decltype(auto) FieldGet(T& object) {
  return (object.*M);
}
template <auto M, class T>
void FieldSet(T& object, std::remove_cv_t<typename MemberPointer<decltype(M)>::Value> value) {
  object.*M = std::move(value);
}
template <auto Ptr>
decltype(auto) StaticFieldGet() {
  return (*Ptr);
}
template <auto Ptr>
void StaticFieldSet(std::remove_cvref_t<decltype(*Ptr)> value) {
  *Ptr = std::move(value);
}

template <class T, class... A>
std::shared_ptr<T> NewShared(A... args) {
  return std::make_shared<T>(std::forward<A>(args)...);
}
template <class T, class... A>
T NewValue(A... args) {
  return T(std::forward<A>(args)...);
}

}  // namespace engine::lua_detail
