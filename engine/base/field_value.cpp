/*
 * Gives field values their texts and comparison, and records their lookup by name. FieldKindName
 * names a kind for messages, while ToString shows the content. A record is a vector searched from
 * the front, so it keeps its order and a lookup takes time in proportion to its size.
 */
#include "engine/base/field_value.h"

#include <fmt/format.h>

namespace engine {

// FieldValue::kind() casts the variant index to FieldKind, so the enum and the Storage
// alternatives must keep the same order, or values get the wrong words here.
std::string_view FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::Null:
      return "null";
    case FieldKind::Bool:
      return "bool";
    case FieldKind::Int:
      return "integer";
    case FieldKind::Double:
      return "number";
    case FieldKind::String:
      return "string";
    case FieldKind::Vector2:
      return "Vector2";
    case FieldKind::Vector3:
      return "Vector3";
    case FieldKind::Vector4:
      return "Vector4";
    case FieldKind::Quaternion:
      return "Quaternion";
    case FieldKind::Color:
      return "Color";
    case FieldKind::Rect:
      return "Rect";
    case FieldKind::Object:
      return "object reference";
    case FieldKind::Asset:
      return "asset reference";
    case FieldKind::List:
      return "list";
    case FieldKind::Record:
      return "record";
  }
  return "unknown";
}

const FieldValue* FieldRecord::Find(std::string_view name) const {
  for (const NamedField& f : fields) {
    if (f.name == name) {
      return &f.value;
    }
  }
  return nullptr;
}

FieldValue* FieldRecord::Find(std::string_view name) {
  for (NamedField& f : fields) {
    if (f.name == name) {
      return &f.value;
    }
  }
  return nullptr;
}

void FieldRecord::Set(std::string name, FieldValue value) {
  // Replacing keeps the field's position. Appending may reallocate the vector, which invalidates
  // pointers that Find returned earlier.
  if (FieldValue* existing = Find(name)) {
    *existing = std::move(value);
  } else {
    fields.push_back({std::move(name), std::move(value)});
  }
}

std::string FieldValue::ToString() const {
  // std::visit picks the overload for the stored alternative; a new alternative in Storage needs
  // its own here.
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(bool b) const { return b ? "true" : "false"; }
    std::string operator()(std::int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const { return fmt::format("{}", d); }
    std::string operator()(const std::string& s) const { return "\"" + s + "\""; }
    std::string operator()(Vector2 v) const { return v.ToString(); }
    std::string operator()(Vector3 v) const { return v.ToString(); }
    std::string operator()(Vector4 v) const { return v.ToString(); }
    std::string operator()(Quaternion q) const { return q.ToString(); }
    std::string operator()(Color c) const { return c.ToString(); }
    std::string operator()(Rect r) const { return r.ToString(); }
    std::string operator()(ObjectRef r) const {
      return r.handle.empty() ? "none"
                              : fmt::format("object #{}.{}", r.handle.slot, r.handle.generation);
    }
    std::string operator()(const AssetRef& a) const {
      return a.empty() ? "no asset" : fmt::format("asset {}/{} ({})", a.bundle, a.name, a.kind);
    }
    std::string operator()(const FieldList& l) const {
      // Only the count is shown and nested values are not visited: one value gives "[1 item]",
      // three give "[3 items]".
      return fmt::format("[{} item{}]", l.size(), l.size() == 1 ? "" : "s");
    }
    std::string operator()(const FieldRecord& r) const {
      // Doubled braces are fmt's escape for literal ones, so two fields give "{2 fields}".
      return fmt::format("{{{} field{}}}", r.size(), r.size() == 1 ? "" : "s");
    }
  };
  return std::visit(Visitor{}, value);
}

bool operator==(const FieldValue& a, const FieldValue& b) {
  // The kinds must match as well: the integer 1 and the real 1.0 are not equal.
  return a.value == b.value;
}

}  // namespace engine
