// Conversion between the JSON of scene files and FieldValues. Reading is guided by the field's
// declared type (an array is a Vector3 for a Vector3 field and a list for a list field);
// writing needs no type, since a FieldValue knows its kind. References to objects are handed
// to callbacks, because only the file being read or written knows what a path means.
#pragma once

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/base/field_value.h"
#include "engine/base/reflector.h"

namespace engine {

using Json = nlohmann::ordered_json;

namespace detail {

// Turns a reference object ({"ref": "a/b", "component": "Text"}) into a handle; returns false
// with a reason when it names nothing.
using RefReader = std::function<bool(const Json& ref, ObjectRef& out, std::string& error)>;
// Turns a handle into its reference object (or null when it cannot be expressed).
using RefWriter = std::function<Json(const ObjectRef& ref)>;

// Converts `in` to a value for a field of `type`. False with a reason when the JSON does not
// have the shape the type needs; values of the right shape but the wrong kind (a string for a
// number field) are passed on, so that the field's own conversion names the mismatch.
bool JsonToField(const Json& in, const FieldType& type, const RefReader& refs, FieldValue& out,
                 std::string& error);

// The JSON form of a value. Math values and reals that are exact floats are written with the
// fewest digits that read back to the same float.
Json FieldToJson(const FieldValue& value, const RefWriter& refs);

// Short text of a JSON value for error lines (cut after a few dozen characters).
std::string JsonSnippet(const Json& value);

}  // namespace detail
}  // namespace engine
