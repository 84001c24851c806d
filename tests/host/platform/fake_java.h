// A Java back end for tests: remembers every call with its shape and answers string-returning
// calls from a per-method table (null when the table has nothing).
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/native/java_bridge.h"

namespace host::testing {

struct JavaCall {
  std::string className;
  std::string method;
  std::optional<std::string> arg;
  bool returnsString = false;
  friend bool operator==(const JavaCall&, const JavaCall&) = default;
};

class FakeJava : public engine::native::JavaBackend {
 public:
  void CallVoid(std::string_view c, std::string_view m,
                const std::optional<std::string>& arg) override {
    calls.push_back({std::string(c), std::string(m), arg, false});
  }
  std::optional<std::string> CallString(std::string_view c, std::string_view m,
                                        const std::optional<std::string>& arg) override {
    calls.push_back({std::string(c), std::string(m), arg, true});
    auto it = answers.find(std::string(m));
    return it == answers.end() ? std::nullopt : it->second;
  }

  std::vector<JavaCall> calls;
  std::map<std::string, std::optional<std::string>> answers;
};

}  // namespace host::testing
