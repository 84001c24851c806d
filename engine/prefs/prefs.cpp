/*
 * Keeps typed values in one current store behind a mutex. Reads go through GetAs and writes
 * through SetValue, and both get the store from Store(), which makes an in-memory one when there
 * is none. Open replaces it with a file store, and Close drops it so that the next use starts
 * empty.
 */
#include "engine/prefs/prefs.h"

#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/context/context.h"
#include "engine/prefs/prefs_store.h"

namespace engine {
namespace {

struct Global {
  // Guards both fields below. It is not recursive, so code holding it must not call another Prefs
  // method that locks.
  std::mutex mutex;
  std::unique_ptr<PrefsStore> store;  // created on first use
  bool fileBacked = false;
};

Global& G() {
  return CurrentState<Global>();
}

// The current store, created in memory on first use. Call with the mutex held.
PrefsStore* Store(Global& g) {
  if (!g.store) {
    g.store = PrefsStore::OpenMemory();
    g.fileBacked = false;
  }
  return g.store.get();
}

template <typename T>
T GetAs(std::string_view key, T fallback) {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  PrefsStore* store = Store(g);
  std::optional<PrefValue> value = store != nullptr ? store->Get(key) : std::nullopt;
  if (!value) {
    return fallback;
  }
  // The stored type must match exactly, apart from the int-to-float case: a stored int 3 reads as
  // 3.0 through GetFloat, but a stored float 3.5 gives GetInt its fallback.
  if (const T* same = std::get_if<T>(&*value)) {
    return *same;
  }
  if constexpr (std::is_same_v<T, float>) {
    if (const int* i = std::get_if<int>(&*value)) {
      return static_cast<float>(*i);
    }
  }
  return fallback;
}

void SetValue(std::string_view key, PrefValue value) {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  // With no store to write to, the value is dropped silently.
  if (PrefsStore* store = Store(g)) {
    store->Set(key, value);
  }
}

}  // namespace

Status Prefs::Open(const std::filesystem::path& file) {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  g.store.reset();  // closes the previous store before the new one touches any file
  Result<std::unique_ptr<PrefsStore>> opened = PrefsStore::OpenFile(file);
  g.fileBacked = opened.ok();
  if (!opened) {
    // After a failure the calls still work, but on memory alone; IsOpen then returns false.
    g.store = PrefsStore::OpenMemory();
    return opened.failure();
  }
  g.store = std::move(*opened);
  return Ok();
}

void Prefs::Close() {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  g.store.reset();
  g.fileBacked = false;
}

bool Prefs::IsOpen() {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  return g.fileBacked;
}

void Prefs::SetString(std::string_view key, std::string_view value) {
  // The view is copied into an owned string, the type GetAs looks for when reading.
  SetValue(key, std::string(value));
}
void Prefs::SetInt(std::string_view key, int value) {
  SetValue(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
  SetValue(key, value);
}

std::string Prefs::GetString(std::string_view key, std::string_view fallback) {
  return GetAs<std::string>(key, std::string(fallback));
}
int Prefs::GetInt(std::string_view key, int fallback) {
  return GetAs<int>(key, fallback);
}
float Prefs::GetFloat(std::string_view key, float fallback) {
  return GetAs<float>(key, fallback);
}

bool Prefs::HasKey(std::string_view key) {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  PrefsStore* store = Store(g);
  return store != nullptr && store->Has(key);
}

void Prefs::DeleteKey(std::string_view key) {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  if (PrefsStore* store = Store(g)) {
    store->Delete(key);
  }
}

void Prefs::DeleteAll() {
  Global& g = G();
  std::lock_guard lock(g.mutex);
  if (PrefsStore* store = Store(g)) {
    store->DeleteAll();
  }
}

void Prefs::Save() {}

}  // namespace engine
