/*
 * Converts between scene-file JSON and FieldValues in both directions. JsonToField picks a reader
 * by the declared kind and recurses through lists and records; kinds without a case of their own
 * go to Untyped, which judges by the JSON alone. The value readers assign out only on success; on
 * failure they return false with a reason, to which each enclosing list or record adds its
 * position. FieldToJson goes the other way by visiting the variant, with Real choosing how numbers
 * are written. Object handles cross in both directions through the caller's callbacks.
 */
#include "engine/serial/json_fields.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace engine::detail {

namespace {

std::string_view ShapeOf(FieldKind kind) {
  switch (kind) {
    case FieldKind::Vector2:
      return "[x, y]";
    case FieldKind::Vector3:
      return "[x, y, z]";
    case FieldKind::Vector4:
      return "[x, y, z, w]";
    case FieldKind::Quaternion:
      return "[x, y, z] (Euler degrees) or [x, y, z, w]";
    case FieldKind::Color:
      return "[r, g, b, a], [r, g, b] or \"#RRGGBB[AA]\"";
    case FieldKind::Rect:
      return "[x, y, width, height]";
    case FieldKind::Object:
      return "{\"ref\": \"path\"} or null";
    case FieldKind::Asset:
      return "{\"bundle\": \"name\", \"asset\": \"name\"} or null";
    case FieldKind::List:
      return "an array";
    case FieldKind::Record:
      return "an object";
    default:
      return "a value";
  }
}

// Returns false in every case, so that a reader can report the mismatch and fail in one return
// statement.
bool ShapeError(const Json& in, FieldKind kind, std::string& error) {
  error = "expected " + std::string(FieldKindName(kind)) + " " + std::string(ShapeOf(kind)) +
          ", got " + JsonSnippet(in);
  return false;
}

// The numbers of a JSON array of `min`..`max` numbers, or nothing.
std::optional<std::vector<float>> Numbers(const Json& in, std::size_t min, std::size_t max) {
  if (!in.is_array() || in.size() < min || in.size() > max) {
    return std::nullopt;
  }
  std::vector<float> out;
  out.reserve(in.size());
  for (const Json& item : in) {
    if (!item.is_number()) {
      return std::nullopt;
    }
    out.push_back(item.get<float>());
  }
  return out;
}

bool MathValue(const Json& in, FieldKind kind, FieldValue& out, std::string& error) {
  if (kind == FieldKind::Color && in.is_string()) {
    const std::string& text = in.get_ref<const std::string&>();
    std::optional<Color> c = text.starts_with('#') ? Color::FromHex(text) : std::nullopt;
    if (!c) {
      return ShapeError(in, kind, error);
    }
    out = *c;
    return true;
  }
  // Stays empty when the array does not fit, and for a kind without a case; the final return turns
  // both into the shape error.
  std::optional<std::vector<float>> n;
  switch (kind) {
    case FieldKind::Vector2:
      n = Numbers(in, 2, 2);
      if (n) {
        out = Vector2((*n)[0], (*n)[1]);
      }
      break;
    case FieldKind::Vector3:
      n = Numbers(in, 3, 3);
      if (n) {
        out = Vector3((*n)[0], (*n)[1], (*n)[2]);
      }
      break;
    case FieldKind::Vector4:
      n = Numbers(in, 4, 4);
      if (n) {
        out = Vector4((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
      }
      break;
    case FieldKind::Quaternion:
      n = Numbers(in, 3, 4);
      if (n) {
        // The count decides the meaning: [0, 90, 0] is read as Euler degrees, while [0, 0, 0, 1]
        // is taken as the four components as they stand.
        out = n->size() == 3 ? Quaternion::Euler((*n)[0], (*n)[1], (*n)[2])
                             : Quaternion((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
      }
      break;
    case FieldKind::Color:
      n = Numbers(in, 3, 4);
      if (n) {
        // Three numbers leave out alpha, which then becomes 1: [1, 0, 0] gives Color(1, 0, 0, 1).
        out = Color((*n)[0], (*n)[1], (*n)[2], n->size() == 4 ? (*n)[3] : 1.0f);
      }
      break;
    case FieldKind::Rect:
      n = Numbers(in, 4, 4);
      if (n) {
        out = Rect((*n)[0], (*n)[1], (*n)[2], (*n)[3]);
      }
      break;
    default:
      break;
  }
  return n ? true : ShapeError(in, kind, error);
}

// Checks that a reference or asset object has only the keys it may have.
bool OnlyKeys(const Json& in, std::initializer_list<std::string_view> allowed, std::string& error) {
  // Without this test a misspelled optional key, such as "componet", would be ignored and the
  // reference would quietly mean the object.
  for (auto it = in.begin(); it != in.end(); ++it) {
    bool known = false;
    for (std::string_view key : allowed) {
      known = known || it.key() == key;
    }
    if (!known) {
      error = "unexpected key \"" + it.key() + "\" in " + JsonSnippet(in);
      return false;
    }
  }
  return true;
}

// An absent optional key counts as success and leaves out as it was, so an AssetRef without
// "bundle" or "kind" keeps its default there.
bool StringKey(const Json& in, const char* key, bool required, std::string& out,
               std::string& error) {
  auto it = in.find(key);
  if (it == in.end()) {
    if (required) {
      error = std::string("missing \"") + key + "\" in " + JsonSnippet(in);
      return false;
    }
    return true;
  }
  if (!it->is_string()) {
    error = std::string("\"") + key + "\" must be a string in " + JsonSnippet(in);
    return false;
  }
  out = it->get<std::string>();
  return true;
}

// Null is a valid value and gives an empty ObjectRef. An object with "ref" needs a callable refs,
// which may rely on that key being present, though not on its being a string.
bool ObjectValue(const Json& in, const RefReader& refs, FieldValue& out, std::string& error) {
  if (in.is_null()) {
    out = ObjectRef{};
    return true;
  }
  if (!in.is_object() || !in.contains("ref")) {
    return ShapeError(in, FieldKind::Object, error);
  }
  if (!OnlyKeys(in, {"ref", "component"}, error)) {
    return false;
  }
  ObjectRef ref;
  if (!refs(in, ref, error)) {
    return false;
  }
  out = ref;
  return true;
}

bool AssetValue(const Json& in, FieldValue& out, std::string& error) {
  if (in.is_null()) {
    out = AssetRef{};
    return true;
  }
  if (!in.is_object() || !in.contains("asset")) {
    return ShapeError(in, FieldKind::Asset, error);
  }
  AssetRef asset;
  // The checks run left to right and stop at the first failure, so error holds the first reason.
  // They fill a local AssetRef, which keeps out unchanged when a later key is bad.
  if (!OnlyKeys(in, {"bundle", "asset", "kind"}, error) ||
      !StringKey(in, "asset", true, asset.name, error) ||
      !StringKey(in, "bundle", false, asset.bundle, error) ||
      !StringKey(in, "kind", false, asset.kind, error)) {
    return false;
  }
  out = std::move(asset);
  return true;
}

// A value whose type the reader does not know: the JSON kinds map to the plain FieldValue
// kinds; objects are references, assets or records by their keys.
bool Untyped(const Json& in, const RefReader& refs, FieldValue& out, std::string& error) {
  switch (in.type()) {
    case Json::value_t::null:
      out = nullptr;
      return true;
    case Json::value_t::boolean:
      out = in.get<bool>();
      return true;
    case Json::value_t::number_integer:
      out = in.get<std::int64_t>();
      return true;
    case Json::value_t::number_unsigned: {
      std::uint64_t u = in.get<std::uint64_t>();
      // Values up to 9223372036854775807 fit and stay integers, 42 among them; from
      // 9223372036854775808 on they become a double, which keeps the size but may round the last
      // digits.
      if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        out = static_cast<std::int64_t>(u);
      } else {
        out = static_cast<double>(u);
      }
      return true;
    }
    case Json::value_t::number_float:
      out = in.get<double>();
      return true;
    case Json::value_t::string:
      out = in.get<std::string>();
      return true;
    case Json::value_t::array: {
      FieldList list;
      for (std::size_t i = 0; i < in.size(); ++i) {
        FieldValue item;
        if (!Untyped(in[i], refs, item, error)) {
          // The reason grows on the way out: a failure at index 2 of a list under key "a" reads
          // "a": item 2: and then the cause.
          error = "item " + std::to_string(i) + ": " + error;
          return false;
        }
        list.push_back(std::move(item));
      }
      out = std::move(list);
      return true;
    }
    case Json::value_t::object: {
      // "ref" is looked for before "asset": an object with both is taken as a reference and then
      // refused by OnlyKeys.
      if (in.contains("ref")) {
        return ObjectValue(in, refs, out, error);
      }
      if (in.contains("asset")) {
        return AssetValue(in, out, error);
      }
      FieldRecord record;
      for (auto it = in.begin(); it != in.end(); ++it) {
        FieldValue item;
        if (!Untyped(*it, refs, item, error)) {
          error = "\"" + it.key() + "\": " + error;
          return false;
        }
        record.Set(it.key(), std::move(item));
      }
      out = std::move(record);
      return true;
    }
    default:
      error = "unsupported value " + JsonSnippet(in);
      return false;
  }
}

}  // namespace

bool JsonToField(const Json& in, const FieldType& type, const RefReader& refs, FieldValue& out,
                 std::string& error) {
  switch (type.kind) {
    case FieldKind::Vector2:
    case FieldKind::Vector3:
    case FieldKind::Vector4:
    case FieldKind::Quaternion:
    case FieldKind::Color:
    case FieldKind::Rect:
      return MathValue(in, type.kind, out, error);
    case FieldKind::Object:
      return ObjectValue(in, refs, out, error);
    case FieldKind::Asset:
      return AssetValue(in, out, error);
    case FieldKind::List: {
      if (!in.is_array()) {
        return ShapeError(in, FieldKind::List, error);
      }
      FieldType element = type.element.empty() ? FieldType{} : type.element.front();
      FieldList list;
      list.reserve(in.size());
      for (std::size_t i = 0; i < in.size(); ++i) {
        FieldValue item;
        if (!JsonToField(in[i], element, refs, item, error)) {
          error = "item " + std::to_string(i) + ": " + error;
          return false;
        }
        list.push_back(std::move(item));
      }
      out = std::move(list);
      return true;
    }
    case FieldKind::Record: {
      if (!in.is_object()) {
        return ShapeError(in, FieldKind::Record, error);
      }
      FieldRecord record;
      // Stricter than the fields of a component: one unknown or failing key rejects the whole
      // record, whereas WriteComponentFields drops just that key. Declared fields that the JSON
      // leaves out are simply absent from the record.
      for (auto it = in.begin(); it != in.end(); ++it) {
        const FieldInfo* info = nullptr;
        for (const FieldInfo& f : type.fields) {
          if (f.name == it.key()) {
            info = &f;
            break;
          }
        }
        if (info == nullptr) {
          error = "\"" + it.key() + "\": no such field";
          return false;
        }
        FieldValue item;
        if (!JsonToField(*it, info->type, refs, item, error)) {
          error = "\"" + it.key() + "\": " + error;
          return false;
        }
        record.Set(it.key(), std::move(item));
      }
      out = std::move(record);
      return true;
    }
    default:
      return Untyped(in, refs, out, error);
  }
}

namespace {

// A real that came from a float is written as the shortest text that reads back as that
// float ("0.1" rather than "0.10000000149011612"); other reals keep full double precision.
// Whole numbers are written without a fraction ("2", not "2.0"); every number field reads both.
Json Real(double d) {
  if (!std::isfinite(d)) {
    return nullptr;  // JSON has no infinities or NaN
  }
  // Below 1e15 a double holds each whole number exactly and the cast fits in 64 bits, so 2.0
  // becomes 2. Larger whole numbers go on to the float test below.
  if (std::trunc(d) == d && std::fabs(d) < 1e15) {
    return static_cast<std::int64_t>(d);
  }
  float f = static_cast<float>(d);
  // 0.1f widened to double is 0.10000000149011612 and survives the trip through float, so it goes
  // on to be shortened. The double 0.1 comes back changed and is returned as it is.
  if (static_cast<double>(f) != d) {
    return d;
  }
  // to_chars gives the shortest digits for the float, "0.1", and parsing them as a double gives
  // 0.1, which the JSON writer prints in that short form. Should to_chars fail, d is returned
  // unshortened.
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, f);
  double shortest = d;
  if (ec == std::errc{}) {
    std::from_chars(buffer, end, shortest);
  }
  return shortest;
}

Json Reals(std::initializer_list<float> values) {
  Json out = Json::array();
  for (float v : values) {
    out.push_back(Real(v));
  }
  return out;
}

}  // namespace

Json FieldToJson(const FieldValue& value, const RefWriter& refs) {
  return std::visit(
      [&](const auto& v) -> Json {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, std::monostate>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> ||
                             std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, double>) {
          return Real(v);
        } else if constexpr (std::is_same_v<T, Vector2>) {
          return Reals({v.x, v.y});
        } else if constexpr (std::is_same_v<T, Vector3>) {
          return Reals({v.x, v.y, v.z});
        } else if constexpr (std::is_same_v<T, Vector4> || std::is_same_v<T, Quaternion>) {
          // A Quaternion is written as its four components, never as Euler degrees; MathValue
          // tells the two apart by count, so it reads back as components.
          return Reals({v.x, v.y, v.z, v.w});
        } else if constexpr (std::is_same_v<T, Color>) {
          return Reals({v.r, v.g, v.b, v.a});
        } else if constexpr (std::is_same_v<T, Rect>) {
          return Reals({v.x, v.y, v.width, v.height});
        } else if constexpr (std::is_same_v<T, ObjectRef>) {
          // An empty handle becomes null here, so refs is called only with a handle that is set.
          return v.handle.empty() ? Json(nullptr) : refs(v);
        } else if constexpr (std::is_same_v<T, AssetRef>) {
          if (v.empty()) {
            return nullptr;
          }
          Json out = Json::object();
          out["bundle"] = v.bundle;
          out["asset"] = v.name;
          if (!v.kind.empty()) {
            out["kind"] = v.kind;
          }
          return out;
        } else if constexpr (std::is_same_v<T, FieldList>) {
          Json out = Json::array();
          for (const FieldValue& item : v) {
            out.push_back(FieldToJson(item, refs));
          }
          return out;
        } else {
          // A record is what remains after the other branches. A new alternative in the variant
          // stops the build here until it gets its own branch.
          static_assert(std::is_same_v<T, FieldRecord>);
          Json out = Json::object();
          for (const NamedField& f : v.fields) {
            out[f.name] = FieldToJson(f.value, refs);
          }
          return out;
        }
      },
      value.value);
}

std::string JsonSnippet(const Json& value) {
  // The replace handler puts a substitute character where a string holds invalid UTF-8; the
  // default handler would throw while an error is being reported.
  std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  constexpr std::size_t kMax = 48;
  if (text.size() > kMax) {
    // Leaves room for the dots, so that the result is 48 bytes at most: a dump of 60 bytes keeps
    // its first 45.
    text.resize(kMax - 3);
    text += "...";
  }
  return text;
}

}  // namespace engine::detail
