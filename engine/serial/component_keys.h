// The keys of a component entry in a scene file. "type" and "enabled" belong to the entry
// itself; every other key is a field. A field whose own name is one of those two is written
// with the prefix "field." ("field.type"), which no C++ field name can start with.
#pragma once

#include <string>
#include <string_view>

namespace engine::detail {

inline constexpr std::string_view kFieldPrefix = "field.";

inline bool IsEntryKey(std::string_view key) {
  return key == "type" || key == "enabled";
}

// The key under which a field is written.
inline std::string FieldKeyFor(std::string_view fieldName) {
  return IsEntryKey(fieldName) ? std::string(kFieldPrefix) + std::string(fieldName)
                               : std::string(fieldName);
}

// The field a key stands for (the key itself, or without its "field." prefix).
inline std::string_view FieldNameForKey(std::string_view key) {
  return key.starts_with(kFieldPrefix) ? key.substr(kFieldPrefix.size()) : key;
}

}  // namespace engine::detail
