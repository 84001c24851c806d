// engine.Prefs: SetString/GetString, SetInt/GetInt, SetFloat/GetFloat (the getters take an
// optional fallback), HasKey, DeleteKey, DeleteAll and Save. Ints are 32-bit: a number with a
// fraction or out of range is refused by SetInt rather than cut.
#include "engine/prefs/lua_prefs.h"

#include <optional>
#include <string>
#include <string_view>

#include "engine/lua/binding.h"
#include "engine/prefs/prefs.h"

namespace engine {

namespace {

std::string GetString(std::string_view key, std::optional<std::string_view> fallback) {
  return Prefs::GetString(key, fallback.value_or(""));
}
int GetInt(std::string_view key, std::optional<int> fallback) {
  return Prefs::GetInt(key, fallback.value_or(0));
}
float GetFloat(std::string_view key, std::optional<float> fallback) {
  return Prefs::GetFloat(key, fallback.value_or(0.0f));
}

}  // namespace

void BindPrefs(LuaEnv& env) {
  Class<Prefs>(env, "engine", "Prefs")
      .Static<&Prefs::SetString>("SetString", {"key", "value"})
      .Static<&GetString>("GetString", {"key", "fallback"})
      .Static<&Prefs::SetInt>("SetInt", {"key", "value"})
      .Static<&GetInt>("GetInt", {"key", "fallback"})
      .Static<&Prefs::SetFloat>("SetFloat", {"key", "value"})
      .Static<&GetFloat>("GetFloat", {"key", "fallback"})
      .Static<&Prefs::HasKey>("HasKey", {"key"})
      .Static<&Prefs::DeleteKey>("DeleteKey", {"key"})
      .Static<&Prefs::DeleteAll>("DeleteAll")
      .Static<&Prefs::Save>("Save");
}

}  // namespace engine
