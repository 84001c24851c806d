/*
 * Turns JSON text into a table of answers and looks calls up in it. Reading goes down from class
 * to method to answer to message, and each level hands on a path that names the entry in error
 * texts. The readers report a bad entry by throwing, and ParseSimulation turns that into a failed
 * Result, so one bad entry rejects the whole text.
 */
#include "engine/native/sim_file.h"

#include <nlohmann/json.hpp>

#include "engine/common/json_text.h"

#include <limits>

namespace engine::native {

namespace {

using nlohmann::json;

// Thrown while reading; carries the message ParseSimulation returns.
struct SimFileError {
  std::string message;
};

// Throws, unlike engine::Fail, which makes a failed Result. Unqualified calls in this file reach
// this one, so the engine:: prefix in ParseSimulation matters.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
  throw SimFileError{where + ": " + what};
}

// Without this check a misspelled optional key, such as "affter", would be ignored and its default
// used.
void CheckKeys(const json& object, const std::string& where,
               std::initializer_list<std::string_view> allowed) {
  for (const auto& [key, value] : object.items()) {
    bool known = false;
    for (std::string_view a : allowed) {
      known = known || key == a;
    }
    if (!known) {
      std::string list;
      for (std::string_view a : allowed) {
        list += (list.empty() ? "\"" : ", \"") + std::string(a) + "\"";
      }
      Fail(where, "unknown key \"" + key + "\" (expected " + list + ")");
    }
  }
}

std::string RequireString(const json& object, const char* key, const std::string& where) {
  auto it = object.find(key);
  if (it == object.end()) {
    Fail(where, std::string("\"") + key + "\" is missing");
  }
  // The type test has to come first, because get_ref throws the library's own exception on a value
  // that is not a string.
  if (!it->is_string() || it->get_ref<const std::string&>().empty()) {
    Fail(where, std::string("\"") + key + "\" must be a non-empty string");
  }
  return it->get<std::string>();
}

SimMessage ReadMessage(const json& m, const std::string& where) {
  if (!m.is_object()) {
    Fail(where, "a message must be an object");
  }
  CheckKeys(m, where, {"object", "method", "text", "after"});
  SimMessage out;
  out.object = RequireString(m, "object", where);
  out.method = RequireString(m, "method", where);
  if (auto it = m.find("text"); it != m.end()) {
    // A string is sent as it is; any other JSON value as its compact JSON text, which saves
    // escaping the JSON payloads that SDKs send.
    out.text = it->is_string() ? it->get<std::string>() : it->dump();
  }
  if (auto it = m.find("after"); it != m.end()) {
    // Goes by how the number is stored: 2 passes, while 2.0 is a floating-point value and is
    // refused.
    const bool whole = it->is_number_integer() || it->is_number_unsigned();
    // The range is tested in long long because get<int> would narrow a large number without an
    // error. An unsigned value beyond long long wraps to a negative one, so 18446744073709551615
    // reads as -1 and fails the lower bound.
    if (!whole || it->get<long long>() < 1 ||
        it->get<long long>() > std::numeric_limits<int>::max()) {
      Fail(where, "\"after\" must be a whole number of frames, at least 1");
    }
    out.afterFrames = it->get<int>();
  }
  return out;
}

SimAnswer ReadAnswer(const json& a, const std::string& where) {
  if (!a.is_object()) {
    Fail(where, "the answer must be an object");
  }
  CheckKeys(a, where, {"return", "messages"});
  SimAnswer out;
  // A missing key and null both leave the result empty; "" is a real, empty string.
  if (auto it = a.find("return"); it != a.end()) {
    if (it->is_string()) {
      out.result = it->get<std::string>();
    } else if (!it->is_null()) {
      Fail(where, "\"return\" must be a string or null");
    }
  }
  if (auto it = a.find("messages"); it != a.end()) {
    if (!it->is_array()) {
      Fail(where, "\"messages\" must be an array");
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      // The index counts from 0, so the second message of method show in class Ads is reported as
      // "Ads.show.messages[1]".
      out.messages.push_back(ReadMessage((*it)[i], where + ".messages[" + std::to_string(i) + "]"));
    }
  }
  return out;
}

}  // namespace

const SimAnswer* Simulation::Find(std::string_view className, std::string_view method) const {
  auto cls = answers.find(className);
  if (cls == answers.end()) {
    return nullptr;
  }
  auto m = cls->second.find(method);
  // The pointer leads into the map, so it is valid only while this Simulation and the entry exist.
  return m == cls->second.end() ? nullptr : &m->second;
}

Result<Simulation> ParseSimulation(std::string_view jsonText) {
  // Syntax errors, and numbers too large for a double ("1e999"), which are range errors.
  engine::Result<json> parsed = engine::json_text::Parse(jsonText);
  if (!parsed) {
    return engine::Fail("not valid JSON: " + parsed.error());
  }
  const json root = std::move(*parsed);
  try {
    if (!root.is_object()) {
      Fail("the file", "must hold one JSON object, keyed by Java class name");
    }
    Simulation result;
    for (const auto& [className, methods] : root.items()) {
      if (!methods.is_object()) {
        Fail(className, "must be an object, keyed by method name");
      }
      for (const auto& [method, answer] : methods.items()) {
        // The class entry is made here, with its first method, so a class with an empty object
        // leaves no trace in the table.
        result.answers[className][method] = ReadAnswer(answer, className + "." + method);
      }
    }
    return result;
  } catch (const SimFileError& e) {
    return engine::Fail(e.message);
  } catch (const json::exception& e) {
    return engine::Fail(std::string("unreadable entry: ") + e.what());
  }
}

}  // namespace engine::native
