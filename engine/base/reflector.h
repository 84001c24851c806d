// Field reflection: a component (or a plain struct) declares its fields once,
//
//   void Reflect(Reflector& r) override {
//     r.Field("speed", m_Speed);
//     r.Field("target", m_Target);
//     r.Property("text", [&] { return m_Text; }, [&](const std::string& v) { setText(v); });
//   }
//
// and the same declaration serves three directions: reading the fields out as FieldValues
// (clone, saving, diagnostics), writing FieldValues in (clone, scene and template files), and
// describing the field types (readers that must turn text into the right kind of value).
// FieldTraits<T> converts one C++ field type; other folders add specialisations for their own
// types (an asset type, say, converting from an AssetRef).
#pragma once

#include <concepts>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/base/field_value.h"
#include "engine/base/ref.h"
#include "engine/common/enum_names.h"

namespace engine {

class Reflector;
struct FieldInfo;

// What kind of value a field takes, for readers that build values from text.
struct FieldType {
  FieldType() = default;
  FieldType(FieldKind k);  // NOLINT(google-explicit-constructor): {FieldKind::Int} reads well

  FieldKind kind = FieldKind::Null;
  // Object references: the referenced type ("SceneObject", "Transform", a registered component
  // name). Enums: the C++ type name.
  std::string typeName;
  // Enums whose names were declared (MORNA_ENUM_NAMES): the names an enum field accepts.
  std::vector<std::string> enumNames;
  // Lists: one entry, the element type.
  std::vector<FieldType> element;
  // Records: the fields of the struct.
  std::vector<FieldInfo> fields;
};

struct FieldInfo {
  std::string name;
  FieldType type;
};

inline FieldType::FieldType(FieldKind k) : kind(k) {}

// Converts one C++ field type to and from FieldValue. Specialise it for a new field type with
// three static functions:
//   static FieldValue ToValue(const T& v);
//   static bool FromValue(const FieldValue& in, T& out, std::string& error);  // false + reason
//   static FieldType Describe();
template <class T, class Enable = void>
struct FieldTraits;

// Fields of an enum whose names are declared (MORNA_ENUM_NAMES, engine/common/enum_names.h)
// also accept them by name.

enum class ReflectMode { Read, Write, Describe };

class Reflector {
 public:
  // Collects every declared field into `out` (appends, in declaration order).
  static Reflector Reader(FieldRecord& out) {
    return Reflector(ReflectMode::Read, &out, nullptr, nullptr);
  }
  // Assigns the fields present in `in`; fields absent from `in` are left as they are. A value
  // of the wrong kind leaves its field unchanged and adds an error naming the field to `errors`.
  static Reflector Writer(const FieldRecord& in, std::vector<std::string>& errors) {
    return Reflector(ReflectMode::Write, const_cast<FieldRecord*>(&in), &errors, nullptr);
  }
  // Lists every declared field with its type.
  static Reflector Describer(std::vector<FieldInfo>& out) {
    return Reflector(ReflectMode::Describe, nullptr, nullptr, &out);
  }

  ReflectMode mode() const { return m_Mode; }

  // Declares a field stored in a member.
  template <class T>
  void Field(std::string_view name, T& field);

  // Declares a field reached through a getter and a setter (for fields whose assignment has
  // effects). The getter returns the value; the setter takes it.
  template <class Get, class Set>
  void Property(std::string_view name, Get get, Set set);

  // Write mode: names in the input that no Field or Property declared (call after Reflect).
  std::vector<std::string> UnusedInputs() const;

 private:
  Reflector(ReflectMode mode, FieldRecord* record, std::vector<std::string>* errors,
            std::vector<FieldInfo>* infos)
      : m_Mode(mode), m_Record(record), m_Errors(errors), m_Infos(infos) {
    if (mode == ReflectMode::Write) {
      m_Used.assign(record->size(), false);
    }
  }
  // Write mode: the input under `name` (marking it used), or nullptr.
  const FieldValue* TakeInput(std::string_view name);
  void AddError(std::string_view name, std::string_view reason);

  template <class V>
  void ReadOne(std::string_view name, const V& v);
  template <class V>
  bool WriteOne(std::string_view name, const FieldValue& in, V& v);
  template <class V>
  void DescribeOne(std::string_view name);

  ReflectMode m_Mode;
  FieldRecord* m_Record;
  std::vector<std::string>* m_Errors;
  std::vector<FieldInfo>* m_Infos;
  std::vector<bool> m_Used;
};

// The fields of anything that has `void Reflect(Reflector&)` (components, plain structs).
template <class T>
concept Reflectable = requires(T& t, Reflector& r) { t.Reflect(r); };

template <Reflectable T>
FieldRecord ReadFields(T& object) {
  FieldRecord out;
  Reflector r = Reflector::Reader(out);
  object.Reflect(r);
  return out;
}

// Writes `in` into `object`; returns one error line per rejected or unknown field
// ("field \"speed\": expected number, got string"). Accepted fields are written even when
// others fail.
template <Reflectable T>
std::vector<std::string> WriteFields(T& object, const FieldRecord& in) {
  std::vector<std::string> errors;
  Reflector r = Reflector::Writer(in, errors);
  object.Reflect(r);
  for (const std::string& name : r.UnusedInputs()) {
    errors.push_back("field \"" + name + "\": no such field");
  }
  return errors;
}

template <Reflectable T>
std::vector<FieldInfo> DescribeFields(T& object) {
  std::vector<FieldInfo> out;
  Reflector r = Reflector::Describer(out);
  object.Reflect(r);
  return out;
}

// ---- conversions -------------------------------------------------------------------------

namespace detail {
// "expected number, got string".
std::string KindMismatch(std::string_view expected, const FieldValue& got);
// A readable name of a C++ type for descriptions and errors (registered component names
// first, then SceneObject/Component/Transform, then the compiler's name).
std::string ReflectedTypeName(const std::type_info& type);
// For a reference field that wants a different kind of object than the one given: the given
// scene object's first component that `accepts`, or the given component's scene object if
// `accepts` it; nullptr otherwise.
Object* AdaptReference(Object* given, bool (*accepts)(Object*));
}  // namespace detail

template <>
struct FieldTraits<bool> {
  static FieldValue ToValue(bool v) { return v; }
  static bool FromValue(const FieldValue& in, bool& out, std::string& error) {
    if (const bool* b = in.As<bool>()) {
      out = *b;
      return true;
    }
    error = detail::KindMismatch("bool", in);
    return false;
  }
  static FieldType Describe() { return {FieldKind::Bool}; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static FieldValue ToValue(T v) { return static_cast<std::int64_t>(v); }
  static bool FromValue(const FieldValue& in, T& out, std::string& error) {
    std::int64_t n = 0;
    if (const std::int64_t* i = in.As<std::int64_t>()) {
      n = *i;
    } else if (const double* d = in.As<double>()) {
      // A real is accepted when it is a whole number (text readers may produce 3.0).
      if (!(*d >= -9.2e18 && *d <= 9.2e18) ||
          static_cast<double>(static_cast<std::int64_t>(*d)) != *d) {
        error = "expected integer, got " + in.ToString();
        return false;
      }
      n = static_cast<std::int64_t>(*d);
    } else {
      error = detail::KindMismatch("integer", in);
      return false;
    }
    if (!std::in_range<T>(n)) {
      error = "integer " + std::to_string(n) + " out of range";
      return false;
    }
    out = static_cast<T>(n);
    return true;
  }
  static FieldType Describe() { return {FieldKind::Int}; }
};

template <class T>
struct FieldTraits<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static FieldValue ToValue(T v) { return static_cast<double>(v); }
  static bool FromValue(const FieldValue& in, T& out, std::string& error) {
    if (const double* d = in.As<double>()) {
      out = static_cast<T>(*d);
      return true;
    }
    if (const std::int64_t* i = in.As<std::int64_t>()) {
      out = static_cast<T>(*i);
      return true;
    }
    error = detail::KindMismatch("number", in);
    return false;
  }
  static FieldType Describe() { return {FieldKind::Double}; }
};

template <>
struct FieldTraits<std::string> {
  static FieldValue ToValue(const std::string& v) { return v; }
  static bool FromValue(const FieldValue& in, std::string& out, std::string& error) {
    if (const std::string* s = in.As<std::string>()) {
      out = *s;
      return true;
    }
    error = detail::KindMismatch("string", in);
    return false;
  }
  static FieldType Describe() { return {FieldKind::String}; }
};

// Math values and asset references convert only from their own kind (a quaternion also from a
// Vector4 and back, since text readers cannot tell them apart).
template <class T, FieldKind K>
struct PlainFieldTraits {
  static FieldValue ToValue(const T& v) { return v; }
  static bool FromValue(const FieldValue& in, T& out, std::string& error) {
    if (const T* v = in.As<T>()) {
      out = *v;
      return true;
    }
    if constexpr (std::is_same_v<T, Quaternion>) {
      if (const Vector4* v = in.As<Vector4>()) {
        out = Quaternion(v->x, v->y, v->z, v->w);
        return true;
      }
    } else if constexpr (std::is_same_v<T, Vector4>) {
      if (const Quaternion* q = in.As<Quaternion>()) {
        out = Vector4(q->x, q->y, q->z, q->w);
        return true;
      }
    }
    error = detail::KindMismatch(FieldKindName(K), in);
    return false;
  }
  static FieldType Describe() { return {K}; }
};
template <>
struct FieldTraits<Vector2> : PlainFieldTraits<Vector2, FieldKind::Vector2> {};
template <>
struct FieldTraits<Vector3> : PlainFieldTraits<Vector3, FieldKind::Vector3> {};
template <>
struct FieldTraits<Vector4> : PlainFieldTraits<Vector4, FieldKind::Vector4> {};
template <>
struct FieldTraits<Quaternion> : PlainFieldTraits<Quaternion, FieldKind::Quaternion> {};
template <>
struct FieldTraits<Color> : PlainFieldTraits<Color, FieldKind::Color> {};
template <>
struct FieldTraits<Rect> : PlainFieldTraits<Rect, FieldKind::Rect> {};
template <>
struct FieldTraits<AssetRef> : PlainFieldTraits<AssetRef, FieldKind::Asset> {
  static bool FromValue(const FieldValue& in, AssetRef& out, std::string& error) {
    if (in.isNull()) {
      out = {};
      return true;
    }
    return PlainFieldTraits::FromValue(in, out, error);
  }
};

// Enums are stored as integers; enums with declared names also accept a name.
template <class E>
struct FieldTraits<E, std::enable_if_t<std::is_enum_v<E>>> {
  using U = std::underlying_type_t<E>;
  static FieldValue ToValue(E v) { return static_cast<std::int64_t>(static_cast<U>(v)); }
  static bool FromValue(const FieldValue& in, E& out, std::string& error) {
    if constexpr (EnumNames<E>::declared) {
      if (const std::string* s = in.As<std::string>()) {
        for (const auto& [value, name] : EnumNames<E>::values) {
          if (name == *s) {
            out = value;
            return true;
          }
        }
        error = "no value named \"" + *s + "\" in " + detail::ReflectedTypeName(typeid(E));
        return false;
      }
    }
    U n{};
    if (!FieldTraits<U>::FromValue(in, n, error)) {
      if (in.kind() != FieldKind::Int && in.kind() != FieldKind::Double) {
        error =
            detail::KindMismatch(EnumNames<E>::declared ? "enum name or integer" : "integer", in);
      }
      return false;
    }
    out = static_cast<E>(n);
    return true;
  }
  static FieldType Describe() {
    FieldType t{FieldKind::Int};
    t.typeName = detail::ReflectedTypeName(typeid(E));
    if constexpr (EnumNames<E>::declared) {
      for (const auto& entry : EnumNames<E>::values) {
        t.enumNames.emplace_back(entry.second);
      }
    }
    return t;
  }
};

// References to scene objects and components. A reference to an object that is already gone
// reads as none. A scene object given for a component field takes that object's component of
// the field's type; a component given for a scene-object field takes its scene object.
template <class T>
struct FieldTraits<Ref<T>> {
  static FieldValue ToValue(const Ref<T>& v) {
    return ObjectRef{v.get() != nullptr ? v.handle() : Handle{}};
  }
  static bool FromValue(const FieldValue& in, Ref<T>& out, std::string& error) {
    if (in.isNull()) {
      out.reset();
      return true;
    }
    const ObjectRef* ref = in.As<ObjectRef>();
    if (ref == nullptr) {
      error = detail::KindMismatch("object reference", in);
      return false;
    }
    Object* given = ResolveHandle(ref->handle);
    if (given == nullptr) {
      out.reset();
      return true;
    }
    T* target = dynamic_cast<T*>(given);
    if (target == nullptr) {
      target = dynamic_cast<T*>(
          detail::AdaptReference(given, [](Object* o) { return dynamic_cast<T*>(o) != nullptr; }));
    }
    if (target == nullptr) {
      error = "expected a reference to " + detail::ReflectedTypeName(typeid(T)) + ", got \"" +
              given->name() + "\" (" + detail::ReflectedTypeName(typeid(*given)) + ")";
      return false;
    }
    out = Ref<T>(target);
    return true;
  }
  static FieldType Describe() {
    FieldType t{FieldKind::Object};
    t.typeName = detail::ReflectedTypeName(typeid(T));
    return t;
  }
};

template <class T, class A>
struct FieldTraits<std::vector<T, A>> {
  static FieldValue ToValue(const std::vector<T, A>& v) {
    FieldList list;
    list.reserve(v.size());
    for (const auto& item : v) {
      list.push_back(FieldTraits<T>::ToValue(item));
    }
    return list;
  }
  static bool FromValue(const FieldValue& in, std::vector<T, A>& out, std::string& error) {
    const FieldList* list = in.As<FieldList>();
    if (list == nullptr) {
      error = detail::KindMismatch("list", in);
      return false;
    }
    std::vector<T, A> result;
    result.reserve(list->size());
    for (std::size_t i = 0; i < list->size(); ++i) {
      T item{};
      if (!FieldTraits<T>::FromValue((*list)[i], item, error)) {
        error = "item " + std::to_string(i) + ": " + error;
        return false;
      }
      result.push_back(std::move(item));
    }
    out = std::move(result);
    return true;
  }
  static FieldType Describe() {
    FieldType t{FieldKind::List};
    t.element.push_back(FieldTraits<T>::Describe());
    return t;
  }
};

// Plain structs that declare their own fields with Reflect become records.
template <class T>
struct FieldTraits<T, std::enable_if_t<Reflectable<T> && !std::is_base_of_v<Object, T>>> {
  static FieldValue ToValue(const T& v) { return ReadFields(const_cast<T&>(v)); }
  static bool FromValue(const FieldValue& in, T& out, std::string& error) {
    const FieldRecord* record = in.As<FieldRecord>();
    if (record == nullptr) {
      error = detail::KindMismatch("record", in);
      return false;
    }
    std::vector<std::string> errors = WriteFields(out, *record);
    if (!errors.empty()) {
      error = errors.front();
      for (std::size_t i = 1; i < errors.size(); ++i) {
        error += "; " + errors[i];
      }
      return false;
    }
    return true;
  }
  static FieldType Describe() {
    FieldType t{FieldKind::Record};
    T sample{};
    t.fields = DescribeFields(sample);
    return t;
  }
};

// ---- Reflector templates -----------------------------------------------------------------

template <class V>
void Reflector::ReadOne(std::string_view name, const V& v) {
  m_Record->fields.push_back({std::string(name), FieldTraits<V>::ToValue(v)});
}

template <class V>
bool Reflector::WriteOne(std::string_view name, const FieldValue& in, V& v) {
  std::string error;
  if (FieldTraits<V>::FromValue(in, v, error)) {
    return true;
  }
  AddError(name, error);
  return false;
}

template <class V>
void Reflector::DescribeOne(std::string_view name) {
  m_Infos->push_back({std::string(name), FieldTraits<V>::Describe()});
}

template <class T>
void Reflector::Field(std::string_view name, T& field) {
  switch (m_Mode) {
    case ReflectMode::Read:
      ReadOne(name, field);
      break;
    case ReflectMode::Write:
      if (const FieldValue* in = TakeInput(name)) {
        // Convert into a copy so that a partly converted list or record never lands.
        T value = field;
        if (WriteOne(name, *in, value)) {
          field = std::move(value);
        }
      }
      break;
    case ReflectMode::Describe:
      DescribeOne<T>(name);
      break;
  }
}

template <class Get, class Set>
void Reflector::Property(std::string_view name, Get get, Set set) {
  using V = std::decay_t<decltype(get())>;
  switch (m_Mode) {
    case ReflectMode::Read:
      ReadOne<V>(name, get());
      break;
    case ReflectMode::Write:
      if (const FieldValue* in = TakeInput(name)) {
        V value = get();
        if (WriteOne(name, *in, value)) {
          set(std::move(value));
        }
      }
      break;
    case ReflectMode::Describe:
      DescribeOne<V>(name);
      break;
  }
}

}  // namespace engine
