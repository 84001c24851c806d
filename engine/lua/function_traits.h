// Compile-time facts about a bindable callable: its result and parameter types. Member
// functions get their object as an explicit first parameter (`C&`), so methods, free functions
// taking the object first, and statics all go through the same code.
#pragma once

#include <cstddef>
#include <tuple>
#include <type_traits>

namespace engine::lua_detail {

template <class... T>
struct TypeList {
  static constexpr std::size_t size = sizeof...(T);
};

template <class F>
struct Signature;

template <class R, class... A>
struct Signature<R (*)(A...)> {
  using Return = R;
  using Params = TypeList<A...>;
  static constexpr bool kMember = false;
};
template <class R, class... A>
struct Signature<R (*)(A...) noexcept> : Signature<R (*)(A...)> {};

template <class R, class C, class... A>
struct Signature<R (C::*)(A...)> {
  using Return = R;
  using Params = TypeList<C&, A...>;
  using Class = C;
  static constexpr bool kMember = true;
};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) noexcept> : Signature<R (C::*)(A...)> {};
template <class R, class C, class... A>
struct Signature<R (C::*)(A...) const noexcept> : Signature<R (C::*)(A...)> {};

// Data members.
template <class M>
struct MemberPointer;
template <class V, class C>
struct MemberPointer<V C::*> {
  using Value = V;
  using Class = C;
};

template <class T>
struct IsTuple : std::false_type {};
template <class... T>
struct IsTuple<std::tuple<T...>> : std::true_type {};

}  // namespace engine::lua_detail
