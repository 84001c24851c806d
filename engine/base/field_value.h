// FieldValue: the neutral form of one component field, used wherever fields are copied or read
// without knowing their C++ type (clone, scene and template files, scripts, diagnostics).
// A value is null, a bool, an integer, a real, a string, a math value, a reference to an
// engine object (a scene object or a component), a reference to an asset, a list of values,
// or a record (named values, for plain structs that declare their own fields).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/handle/handle.h"
#include "engine/math/color.h"
#include "engine/math/quaternion.h"
#include "engine/math/rect.h"
#include "engine/math/vector2.h"
#include "engine/math/vector3.h"
#include "engine/math/vector4.h"

namespace engine {

// A reference to a scene object or a component, by handle (empty handle = none).
struct ObjectRef {
  Handle handle;
  friend bool operator==(const ObjectRef&, const ObjectRef&) = default;
};

// A reference to an asset by where it lives: bundle name, asset name and asset kind
// ("texture", "sprite", "audio", "template", "material", "text", "animation", ...).
// An empty name means "no asset".
struct AssetRef {
  std::string bundle;
  std::string name;
  std::string kind;
  bool empty() const { return name.empty(); }
  friend bool operator==(const AssetRef&, const AssetRef&) = default;
};

enum class FieldKind {
  Null,
  Bool,
  Int,
  Double,
  String,
  Vector2,
  Vector3,
  Vector4,
  Quaternion,
  Color,
  Rect,
  Object,
  Asset,
  List,
  Record,
};

// "null", "bool", "int", "number", "string", "Vector2", ..., "object reference",
// "asset reference", "list", "record": the words error messages use.
std::string_view FieldKindName(FieldKind kind);

struct NamedField;
struct FieldValue;
using FieldList = std::vector<FieldValue>;

// Named values in declaration order (a record's fields, or all fields of a component).
struct FieldRecord {
  std::vector<NamedField> fields;

  // The value stored under `name`, or nullptr.
  const FieldValue* Find(std::string_view name) const;
  FieldValue* Find(std::string_view name);
  // Replaces the value under `name`, or appends it.
  void Set(std::string name, FieldValue value);
  bool empty() const { return fields.empty(); }
  std::size_t size() const { return fields.size(); }
};

struct FieldValue {
  using Storage =
      std::variant<std::monostate, bool, std::int64_t, double, std::string, Vector2, Vector3,
                   Vector4, Quaternion, Color, Rect, ObjectRef, AssetRef, FieldList, FieldRecord>;
  Storage value;

  FieldValue() = default;
  FieldValue(std::nullptr_t) {}
  FieldValue(bool v) : value(v) {}
  FieldValue(int v) : value(std::int64_t{v}) {}
  FieldValue(std::int64_t v) : value(v) {}
  FieldValue(double v) : value(v) {}
  FieldValue(float v) : value(double{v}) {}
  FieldValue(std::string v) : value(std::move(v)) {}
  FieldValue(std::string_view v) : value(std::string(v)) {}
  FieldValue(const char* v) : value(std::string(v)) {}
  FieldValue(Vector2 v) : value(v) {}
  FieldValue(Vector3 v) : value(v) {}
  FieldValue(Vector4 v) : value(v) {}
  FieldValue(Quaternion v) : value(v) {}
  FieldValue(Color v) : value(v) {}
  FieldValue(Rect v) : value(v) {}
  FieldValue(ObjectRef v) : value(v) {}
  FieldValue(AssetRef v) : value(std::move(v)) {}
  FieldValue(FieldList v) : value(std::move(v)) {}
  FieldValue(FieldRecord v) : value(std::move(v)) {}

  FieldKind kind() const { return static_cast<FieldKind>(value.index()); }
  bool isNull() const { return kind() == FieldKind::Null; }

  // The stored value if it is a T, else nullptr.
  template <class T>
  const T* As() const {
    return std::get_if<T>(&value);
  }
  template <class T>
  T* As() {
    return std::get_if<T>(&value);
  }

  // Short text for messages and diagnostics ("3", "\"abc\"", "(1.00, 2.00, 3.00)", "[2 items]").
  std::string ToString() const;

  friend bool operator==(const FieldValue& a, const FieldValue& b);
};

struct NamedField {
  std::string name;
  FieldValue value;
  friend bool operator==(const NamedField&, const NamedField&) = default;
};

inline bool operator==(const FieldRecord& a, const FieldRecord& b) {
  return a.fields == b.fields;
}

}  // namespace engine
