// PrefsStore: one SQLite database of typed preference values (string, int or float by key).
// Every write is its own committed transaction in a WAL journal with synchronous=FULL, so a
// value survives a crash or kill right after the call returns. Prefs wraps one of these.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "engine/common/result.h"

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

using PrefValue = std::variant<std::string, int, float>;

class PrefsStore {
 public:
  // Opens (creating it and its parent folders if needed) the database at `file`. A file
  // that is not SQLite, fails `PRAGMA quick_check` or holds a foreign table is renamed to
  // FILE.corrupt-<timestamp> with one error line and an empty store is started in its
  // place (so is a database of other tables and no prefs table). Fails, logging nothing and
  // moving nothing, if no store can be opened there at all (a file another process keeps
  // locked past the busy timeout, a folder in the way).
  static Result<std::unique_ptr<PrefsStore>> OpenFile(const std::filesystem::path& file);
  // A store that lives in memory only.
  static std::unique_ptr<PrefsStore> OpenMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  // Empty path for an in-memory store.
  const std::filesystem::path& file() const { return m_file; }

  // Failures (a full disk, an I/O error) are logged as one error line and return false.
  bool Set(std::string_view key, const PrefValue& value);
  // Nothing when the key is absent or cannot be read.
  std::optional<PrefValue> Get(std::string_view key);
  bool Has(std::string_view key);
  bool Delete(std::string_view key);
  bool DeleteAll();

 private:
  struct Statements;
  PrefsStore(sqlite3* db, std::filesystem::path file, std::unique_ptr<Statements> statements);
  // Opens the database `name` and readies schema and statements (durable settings and the
  // integrity check when `file` is not empty). On failure returns nullptr with the SQLite
  // code and message.
  static std::unique_ptr<PrefsStore> Connect(const std::string& name,
                                             const std::filesystem::path& file, int& code,
                                             std::string& reason);
  static int Setup(sqlite3* db, bool durable, Statements& s, std::string& reason);
  void LogFailure(std::string_view what, std::string_view key) const;

  sqlite3* m_db = nullptr;
  std::filesystem::path m_file;
  std::unique_ptr<Statements> m_statements;
};

}  // namespace engine
