// Class<T>: registers a C++ class with one Lua environment. Scripts then see a class table
// (constructors as Name.new, statics, constants, enums) under the class name, either global
// (host classes: CResourceMgr) or in a namespace table (engine types: engine.Vector3), and
// objects whose methods are called as obj:Name(...) and whose properties and fields read and
// write as obj.name.
//
//   Class<Sprite>(env, "engine", "Sprite")
//       .Base<Graphic>()
//       .Constructor<std::string>({"name"})
//       .Method<&Sprite::SetFrame>("SetFrame", {"index"})
//       .Property<&Sprite::alpha, &Sprite::setAlpha>("alpha")
//       .Field<&Sprite::m_Tag>("tag")
//       .Static<&Sprite::Find>("Find")
//       .Constant("MAX_FRAMES", 64);
//
// Registering a second function under a name makes an overload set, chosen at call time by
// argument count and types (first fit in registration order). Every binding is also recorded
// in the environment's BindingRegistry.
#pragma once

#include <algorithm>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/lua/binding_registry.h"
#include "engine/lua/class_registration.h"
#include "engine/lua/env.h"
#include "engine/lua/ref.h"
#include "engine/lua/registration_code.h"
#include "engine/lua/thunk.h"
#include "engine/lua/traits.h"
#include "engine/lua/type_record.h"

namespace engine {

// Parameter names for the docs, in order.
using ParamNames = std::initializer_list<std::string_view>;

template <class T>
class Class {
 public:
  // A global class table.
  MORNA_REGISTRATION Class(LuaEnv& env, std::string_view name)
      : Class(env, std::string_view(), name) {}
  // A class table inside the global table at `nameSpace` ("engine").
  MORNA_REGISTRATION Class(LuaEnv& env, std::string_view nameSpace, std::string_view name)
      : m_Env(env.internal()),
        m_Record(lua_detail::RecordOf<T>()),
        m_Name(name),
        m_QualifiedName(nameSpace.empty() ? std::string(name)
                                          : std::string(nameSpace) + "." + std::string(name)) {
    lua_detail::PublishClass(m_Env, m_Record, nameSpace, name);
    lua_detail::BindingsOf(m_Env).AddClass(m_Record, std::string(name), std::string(nameSpace));
  }

  // Value semantics: constructors build the object inside the Lua value, and results returned
  // by reference are copied. Call before Constructor.
  MORNA_REGISTRATION Class& Value() {
    m_Record->isValue = true;
    lua_detail::BindingsOf(m_Env).SetValueType(m_Record);
    return *this;
  }

  // T derives from B: a T is accepted where a B is expected, and B's members are found on T
  // (member lookup follows the first base registered).
  template <class B>
  MORNA_REGISTRATION Class& Base() {
    static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>,
                  "Base<B>: T must derive from B");
    const lua_detail::TypeRecord* base = lua_detail::RecordOf<B>();
    auto& bases = m_Record->bases;
    if (std::none_of(bases.begin(), bases.end(), [&](const auto& l) { return l.base == base; })) {
      bases.push_back({base, &Upcast<B>});
    }
    lua_detail::LinkBase(m_Env, m_Record, base);
    if (bases.front().base == base) {
      lua_detail::BindingsOf(m_Env).SetBase(m_Record, &LuaTraits<B>::Name);
    }
    return *this;
  }

  // Objects of T cross into scripts as handles: `resolve` turns a handle back into the object
  // (nullptr once it is gone), `handleOf` gives an object's handle. Pointers and references to
  // T returned by bindings are then pushed as handles too.
  MORNA_REGISTRATION Class& Handles(T* (*resolve)(Handle), Handle (*handleOf)(const T&)) {
    lua_detail::RecordHolder<T>::resolver = resolve;
    lua_detail::RecordHolder<T>::handleGetter = handleOf;
    m_Record->resolve = &lua_detail::ResolveThunk<T>;
    m_Record->handleOf = handleOf != nullptr ? &lua_detail::HandleOfThunk<T> : nullptr;
    return *this;
  }

  // Name.new(args...) running T(args...): a copy inside the Lua value for value classes, a
  // std::shared_ptr<T> otherwise.
  template <class... A>
  MORNA_REGISTRATION Class& Constructor(ParamNames names = {}) {
    if constexpr (std::is_move_constructible_v<T>) {
      if (m_Record->isValue) {
        return Factory<&lua_detail::NewValue<T, A...>>(names);
      }
    }
    return Factory<&lua_detail::NewShared<T, A...>>(names);
  }
  // Name.new(args...) running F, which returns whatever should stand for the new object.
  template <auto F>
  MORNA_REGISTRATION Class& Factory(ParamNames names = {}) {
    using B = lua_detail::Binding<F, lua_detail::CallKind::Static>;
    lua_detail::NameBinding(m_Env, B::kFunction, m_Name + ".new");
    AddFunction<B>(lua_detail::FunctionTable::ClassTable, "new", MemberKind::Constructor, names);
    return *this;
  }

  // obj:name(...): a member function of T (or of a base), or a free function taking the
  // object first.
  template <auto F>
  MORNA_REGISTRATION Class& Method(std::string_view name, ParamNames names = {}) {
    using B = lua_detail::Binding<F, lua_detail::CallKind::Method, SelfFor<F>>;
    lua_detail::NameBinding(m_Env, B::kFunction, name);
    AddFunction<B>(lua_detail::FunctionTable::Members, name, MemberKind::Method, names);
    return *this;
  }

  // obj.name through a getter and, unless Set is omitted (read-only), a setter.
  template <auto Get, auto Set = nullptr>
  MORNA_REGISTRATION Class& Property(std::string_view name) {
    return AddProperty<Get, Set>(name, MemberKind::Property);
  }
  // Names the parameters of the function value of the member just added, for the docs and
  // stubs ("fun(resName: string)" rather than "fun(p1: string)"). A function parameter of a
  // method names its own in its parameter name instead: "onDone(target)".
  MORNA_REGISTRATION Class& CallbackParams(ParamNames names) {
    lua_detail::BindingsOf(m_Env).NameCallbackParams(
        m_Record, std::vector<std::string>(names.begin(), names.end()));
    return *this;
  }
  // obj.name straight onto a data member (read-only when the member is const).
  template <auto M>
  MORNA_REGISTRATION Class& Field(std::string_view name) {
    using V = typename lua_detail::MemberPointer<decltype(M)>::Value;
    if constexpr (std::is_const_v<V>) {
      return ReadOnlyField<M>(name);
    } else {
      return AddProperty<&lua_detail::FieldGet<M, T>, &lua_detail::FieldSet<M, T>>(
          name, MemberKind::Field);
    }
  }
  template <auto M>
  MORNA_REGISTRATION Class& ReadOnlyField(std::string_view name) {
    return AddProperty<&lua_detail::FieldGet<M, T>, nullptr>(name, MemberKind::Field);
  }

  // Name.name(...): a function on the class table.
  template <auto F>
  MORNA_REGISTRATION Class& Static(std::string_view name, ParamNames names = {}) {
    using B = lua_detail::Binding<F, lua_detail::CallKind::Static>;
    lua_detail::NameBinding(m_Env, B::kFunction, name);
    AddFunction<B>(lua_detail::FunctionTable::ClassTable, name, MemberKind::Static, names);
    return *this;
  }
  // Name.name through a static getter and optional setter.
  template <auto Get, auto Set = nullptr>
  MORNA_REGISTRATION Class& StaticProperty(std::string_view name) {
    using G = lua_detail::Binding<Get, lua_detail::CallKind::StaticGetter>;
    lua_detail::NameBinding(m_Env, G::kFunction, name);
    lua_CFunction setter = nullptr;
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) {
      setter = lua_detail::Binding<Set, lua_detail::CallKind::StaticSetter>::kFunction;
      lua_detail::NameBinding(m_Env, setter, name);
    }
    lua_detail::AddStaticProperty(m_Env, m_Record, name, G::kFunction, setter);
    AddDoc(name, MemberKind::StaticProperty, {}, &G::Types, setter == nullptr);
    return *this;
  }
  // Name.name straight onto a static variable.
  template <auto Ptr>
  MORNA_REGISTRATION Class& StaticField(std::string_view name) {
    if constexpr (std::is_const_v<std::remove_reference_t<decltype(*Ptr)>>) {
      return StaticProperty<&lua_detail::StaticFieldGet<Ptr>>(name);
    } else {
      return StaticProperty<&lua_detail::StaticFieldGet<Ptr>, &lua_detail::StaticFieldSet<Ptr>>(
          name);
    }
  }

  // Name.NAME: a plain value in the class table.
  template <class V>
  MORNA_REGISTRATION Class& Constant(std::string_view name, const V& value) {
    lua_State* L = State();
    StackGuard guard(L);
    LuaTraits<PushType<V>>::Push(L, value);
    BindingRegistry& docs = lua_detail::BindingsOf(m_Env);
    if (!docs.recording()) {
      lua_detail::AddConstant(m_Env, m_Record, name);
      return *this;
    }
    MemberInfo m;
    m.name = std::string(name);
    m.kind = MemberKind::Constant;
    m.readOnly = true;
    m.value = lua_detail::LuaLiteral(L, -1);
    lua_detail::AddConstant(m_Env, m_Record, name);
    BindingRegistry::Signature sig;
    sig.result = &LuaTraits<PushType<V>>::Name;
    docs.AddMember(m_Record, std::move(m), std::move(sig));
    return *this;
  }

  // Name.Kind: a table of the enumeration's integer values under their names, in the form
  // MORNA_ENUM_NAMES declares them; BindEnumNames (bind_enum_names.h) passes those.
  template <class E>
  MORNA_REGISTRATION Class& Enum(std::string_view name,
                                 std::span<const std::pair<E, std::string_view>> values) {
    static_assert(std::is_enum_v<E>, "Enum<E> needs an enumeration");
    lua_State* L = State();
    StackGuard guard(L);
    lua_detail::NameType(m_Env, lua_detail::RecordOf<E>(), m_QualifiedName, name);
    BindingRegistry& docs = lua_detail::BindingsOf(m_Env);
    MemberInfo m;
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [value, key] : values) {
      auto number = static_cast<std::int64_t>(value);
      lua_pushinteger(L, static_cast<lua_Integer>(number));
      lua_setfield(L, -2, std::string(key).c_str());
      if (docs.recording()) {
        m.enumValues.emplace_back(std::string(key), number);
      }
    }
    lua_detail::SetClassValue(m_Env, m_Record, name);
    if (docs.recording()) {
      m.name = std::string(name);
      m.kind = MemberKind::Enum;
      m.readOnly = true;
      docs.AddMember(m_Record, std::move(m), {});
    }
    return *this;
  }

  // A metamethod of T's objects ("__add", "__eq", "__tostring", ...): F gets the operands as
  // they come, so a free function `Vector3 (*)(const Vector3&, float)` serves "__mul".
  template <auto F>
  MORNA_REGISTRATION Class& Meta(std::string_view event) {
    if (event == "__index" || event == "__newindex" || event == "__gc" || event == "__name" ||
        event == "__metatable") {
      throw std::logic_error(std::string("Meta: ") + std::string(event) +
                             " belongs to the binding layer");
    }
    using B = lua_detail::Binding<F, lua_detail::CallKind::Static, SelfFor<F>>;
    lua_detail::NameBinding(m_Env, B::kFunction, event);
    AddFunction<B>(lua_detail::FunctionTable::Metatable, event, MemberKind::Metamethod, {});
    return *this;
  }

  // The class table scripts see.
  LuaTable table() const {
    lua_State* L = State();
    lua_detail::PushClassTable(m_Env, m_Record);
    LuaTable t = LuaTable::FromStack(L, -1);
    lua_pop(L, 1);
    return t;
  }

 private:
  template <class B>
  static void* Upcast(void* p) {
    return static_cast<B*>(static_cast<T*>(p));
  }

  // Member functions declared by a base of T are called on the object read as a T.
  template <auto F>
  using SelfFor = std::conditional_t<lua_detail::Signature<decltype(F)>::kMember, T, void>;

  lua_State* State() const { return lua_detail::RegistrationState(m_Env); }

  template <class B>
  MORNA_REGISTRATION void AddFunction(lua_detail::FunctionTable where, std::string_view name,
                                      MemberKind kind, ParamNames names) {
    lua_detail::OverloadCandidate candidate{&B::Matches, B::kFunction, &B::Describe};
    if (lua_detail::AddFunction(m_Env, m_Record, where, name, candidate)) {
      AddDoc(name, kind, names, &B::Types, false);
    }
  }

  template <auto Get, auto Set>
  MORNA_REGISTRATION Class& AddProperty(std::string_view name, MemberKind kind) {
    using G = lua_detail::Binding<Get, lua_detail::CallKind::Getter, SelfFor<Get>>;
    lua_detail::NameBinding(m_Env, G::kFunction, name);
    lua_CFunction setter = nullptr;
    if constexpr (!std::is_same_v<decltype(Set), std::nullptr_t>) {
      setter = lua_detail::Binding<Set, lua_detail::CallKind::Setter, SelfFor<Set>>::kFunction;
      lua_detail::NameBinding(m_Env, setter, name);
    }
    lua_detail::AddProperty(m_Env, m_Record, name, G::kFunction, setter);
    AddDoc(name, kind, {}, &G::Types, setter == nullptr);
    return *this;
  }

  MORNA_REGISTRATION void AddDoc(std::string_view name, MemberKind kind, ParamNames names,
                                 BindingRegistry::Signature (*signature)(), bool readOnly) {
    BindingRegistry& docs = lua_detail::BindingsOf(m_Env);
    if (!docs.recording()) {
      return;
    }
    MemberInfo m;
    m.name = std::string(name);
    m.kind = kind;
    m.readOnly = readOnly;
    for (std::string_view n : names) {
      m.params.push_back(ParamInfo{std::string(n), {}});
    }
    docs.AddMember(m_Record, std::move(m), signature());
  }

  lua_detail::EnvState& m_Env;
  lua_detail::TypeRecord* m_Record;
  std::string m_Name;           // as scripts see it: "Vector3"
  std::string m_QualifiedName;  // with its namespace table: "engine.Vector3"
};

// A standalone enumeration: a table of integers under its own name (EResType.Texture).
template <class E>
class Enum {
  static_assert(std::is_enum_v<E>, "Enum<E> needs an enumeration");

 public:
  MORNA_REGISTRATION Enum(LuaEnv& env, std::string_view name)
      : Enum(env, std::string_view(), name) {}
  MORNA_REGISTRATION Enum(LuaEnv& env, std::string_view nameSpace, std::string_view name)
      : m_Env(env.internal()) {
    lua_detail::NameType(m_Env, Key(), nameSpace, name);
    lua_detail::BindingsOf(m_Env).AddClass(Key(), std::string(name), std::string(nameSpace), true);
    m_Table = env.Namespace(nameSpace.empty() ? std::string(name)
                                              : std::string(nameSpace) + "." + std::string(name));
  }

  MORNA_REGISTRATION Enum& Value(std::string_view name, E value) {
    m_Table.Set(name, value);
    BindingRegistry& docs = lua_detail::BindingsOf(m_Env);
    if (!docs.recording()) {
      return *this;
    }
    MemberInfo m;
    m.name = std::string(name);
    m.kind = MemberKind::Constant;
    m.readOnly = true;
    m.value = std::to_string(static_cast<std::int64_t>(value));
    BindingRegistry::Signature sig;
    sig.result = &LuaTraits<E>::Name;
    docs.AddMember(Key(), std::move(m), std::move(sig));
    return *this;
  }

 private:
  static const lua_detail::TypeRecord* Key() { return lua_detail::RecordOf<E>(); }

  lua_detail::EnvState& m_Env;
  LuaTable m_Table;
};

}  // namespace engine
