// Prefs: the application's stored preferences (string, int and float values by key) in one
// process-wide store. Open() puts it in a SQLite database file where every Set is durable
// the moment it returns. Until Open() — and again after Close() — the store lives in memory
// only (for tests and tools) and nothing is written to disk.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "engine/common/result.h"

namespace engine {

class Prefs {
 public:
  // Makes `file` the process-wide store, closing a previous one. Parent folders are
  // created. A corrupt file is moved aside to FILE.corrupt-<timestamp> (one error line) and
  // an empty store is started. If the file cannot be opened at all (another process keeps it
  // locked, say) the failure says why and the store is in memory: a caller that must not lose
  // writes refuses to go on. Never throws for a bad or unreadable file.
  static Status Open(const std::filesystem::path& file);
  // Closes the file store; the store is empty and in memory again.
  static void Close();
  // True while a database file backs the store.
  static bool IsOpen();

  static void SetString(std::string_view key, std::string_view value);
  static void SetInt(std::string_view key, int value);
  static void SetFloat(std::string_view key, float value);

  // A value stored as another type returns the fallback, except that an int is read by
  // GetFloat as its float value.
  static std::string GetString(std::string_view key, std::string_view fallback = "");
  static int GetInt(std::string_view key, int fallback = 0);
  static float GetFloat(std::string_view key, float fallback = 0.0f);

  static bool HasKey(std::string_view key);
  static void DeleteKey(std::string_view key);
  static void DeleteAll();
  // Kept for scripts that call it; every write is already durable, so it does nothing.
  static void Save();
};

}  // namespace engine
