#include "engine/prefs/prefs_store.h"

#include <sqlite3.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "engine/log/log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

enum Kind { kString = 0, kInt = 1, kFloat = 2 };

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS prefs ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " kind INTEGER NOT NULL,"
    " value)";

// Preferences are a few hundred small rows: the page cache stays far below SQLite's default
// of 2000 KiB.
constexpr const char* kCacheSize = "PRAGMA cache_size=16";

// Owns a prepared statement.
struct StatementPtr {
  sqlite3_stmt* stmt = nullptr;
  StatementPtr() = default;
  StatementPtr(const StatementPtr&) = delete;
  StatementPtr& operator=(const StatementPtr&) = delete;
  ~StatementPtr() { sqlite3_finalize(stmt); }
};

// Resets a cached statement and clears its bindings when a call is done with it.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : m_stmt(stmt) {}
  ~StatementUse() {
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* m_stmt;
};

// Binds text, never NULL: an empty view may have no data pointer.
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  return sqlite3_bind_text(stmt, index, text.empty() ? "" : text.data(),
                           static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

bool IsCorruptCode(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// True if quick_check reports "ok"; otherwise `code` and `reason` say why not.
bool QuickCheckOk(sqlite3* db, int& code, std::string& reason) {
  StatementPtr check;
  code = sqlite3_prepare_v2(db, "PRAGMA quick_check", -1, &check.stmt, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(check.stmt);
  }
  if (code != SQLITE_ROW) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  const unsigned char* text = sqlite3_column_text(check.stmt, 0);
  std::string result = text != nullptr ? reinterpret_cast<const char*>(text) : "";
  if (result != "ok") {
    code = SQLITE_CORRUPT;
    // The report can run to many lines; the log line keeps a short, single-line summary.
    for (char& c : result) {
      if (c == '\n' || c == '\r') {
        c = ' ';
      }
    }
    if (result.size() > 160) {
      result = result.substr(0, 160) + "...";
    }
    reason = "quick_check: " + result;
    return false;
  }
  code = SQLITE_OK;
  return true;
}

bool Exec(sqlite3* db, const char* sql, int& code, std::string& reason) {
  code = sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
  if (code != SQLITE_OK) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  return true;
}

// True if the database has a prefs table or no table at all. A database of other tables is
// someone else's file: it is treated as corrupt (moved aside), never written into.
bool HoldsPrefsOrNothing(sqlite3* db, int& code, std::string& reason) {
  StatementPtr query;
  code = sqlite3_prepare_v2(db,
                            "SELECT count(*), coalesce(sum(name = 'prefs'), 0) FROM sqlite_schema"
                            " WHERE type = 'table' AND name NOT LIKE 'sqlite_%'",
                            -1, &query.stmt, nullptr);
  if (code == SQLITE_OK) {
    code = sqlite3_step(query.stmt);
  }
  if (code != SQLITE_ROW) {
    reason = sqlite3_errmsg(db);
    return false;
  }
  code = SQLITE_OK;
  if (sqlite3_column_int(query.stmt, 0) > 0 && sqlite3_column_int(query.stmt, 1) == 0) {
    code = SQLITE_CORRUPT;
    reason = "it holds other tables and no prefs table";
    return false;
  }
  return true;
}

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  gmtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// FILE.corrupt-<timestamp>, with a counter if that name is already taken.
fs::path CorruptName(const fs::path& file) {
  std::string base = file.string() + ".corrupt-" + Timestamp();
  fs::path candidate = base;
  for (int n = 1; fs::exists(candidate); ++n) {
    candidate = base + "-" + std::to_string(n);
  }
  return candidate;
}

// False if `file` exists, is not empty and does not start with the SQLite header. Checked
// before SQLite opens the file, because SQLite discards an unreadable write-ahead log beside
// it on open, and the file and its log should be moved aside together, untouched.
bool HasDatabaseHeader(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    return true;  // missing (to be created) or unreadable: SQLite reports the latter
  }
  char header[16] = {};
  in.read(header, sizeof header);
  if (in.gcount() == 0) {
    return true;  // an empty file is an empty database
  }
  return in.gcount() == sizeof header && std::memcmp(header, "SQLite format 3", 16) == 0;
}

// Moves the corrupt file aside together with its journals, so that a stale write-ahead log
// is never replayed into the fresh store.
std::error_code MoveAside(const fs::path& file, const fs::path& target) {
  std::error_code ec;
  fs::rename(file, target, ec);
  if (ec) {
    return ec;
  }
  std::error_code ignored;
  for (const char* suffix : {"-wal", "-journal"}) {
    fs::path side = file.string() + suffix;
    if (fs::exists(side, ignored)) {
      fs::rename(side, target.string() + suffix, ignored);
    }
  }
  fs::remove(file.string() + "-shm", ignored);
  return {};
}

}  // namespace

struct PrefsStore::Statements {
  StatementPtr get, set, has, erase, eraseAll;
};

PrefsStore::PrefsStore(sqlite3* db, fs::path file, std::unique_ptr<Statements> statements)
    : m_db(db), m_file(std::move(file)), m_statements(std::move(statements)) {}

PrefsStore::~PrefsStore() {
  m_statements.reset();  // statements are finalised before the connection closes
  sqlite3_close(m_db);
}

int PrefsStore::Setup(sqlite3* db, bool durable, Statements& s, std::string& reason) {
  int code = SQLITE_OK;
  if (durable) {
    sqlite3_busy_timeout(db, 2000);
  }
  // Read first: a file that is not a database fails here with SQLITE_NOTADB. The cache size
  // is set before the first page is read, so the cache starts at that size.
  if (!Exec(db, kCacheSize, code, reason) || (durable && !QuickCheckOk(db, code, reason))) {
    return code;
  }
  // Nothing is changed in a file until it is known to hold our table (or none yet), so a
  // file that gets moved aside is moved as it was found.
  if (durable && !HoldsPrefsOrNothing(db, code, reason)) {
    return code;
  }
  if (!Exec(db, kSchema, code, reason)) {
    return code;
  }
  struct Sql {
    StatementPtr& target;
    const char* text;
  };
  const Sql statements[] = {
      {s.get, "SELECT kind, value FROM prefs WHERE key = ?1"},
      {s.set,
       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3)"
       " ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {s.has, "SELECT 1 FROM prefs WHERE key = ?1"},
      {s.erase, "DELETE FROM prefs WHERE key = ?1"},
      {s.eraseAll, "DELETE FROM prefs"},
  };
  for (const Sql& sql : statements) {
    code = sqlite3_prepare_v2(db, sql.text, -1, &sql.target.stmt, nullptr);
    if (code != SQLITE_OK) {
      reason = sqlite3_errmsg(db);
      // A table named "prefs" with other columns is not ours: treat the file as corrupt.
      return (code & 0xff) == SQLITE_ERROR ? SQLITE_CORRUPT : code;
    }
  }
  // Each commit is synced to the write-ahead log before the call returns.
  if (durable && (!Exec(db, "PRAGMA journal_mode=WAL", code, reason) ||
                  !Exec(db, "PRAGMA synchronous=FULL", code, reason))) {
    return code;
  }
  return SQLITE_OK;
}

std::unique_ptr<PrefsStore> PrefsStore::Connect(const std::string& name, const fs::path& file,
                                                int& code, std::string& reason) {
  // By default each page cache starts with one block of 20 pages (87 KiB); a store of
  // preferences reads a few pages, allocated as they are used. SQLite takes this setting only
  // before its first use in the process; later calls are refused and change nothing.
  [[maybe_unused]] static const int kNoBulkPageCache =
      sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, 0);
  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  code = sqlite3_open_v2(name.c_str(), &db, flags, nullptr);
  if (code != SQLITE_OK) {
    reason = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close(db);
    return nullptr;
  }
  auto statements = std::make_unique<Statements>();
  code = Setup(db, !file.empty(), *statements, reason);
  if (code != SQLITE_OK) {
    statements.reset();
    sqlite3_close(db);
    return nullptr;
  }
  return std::unique_ptr<PrefsStore>(new PrefsStore(db, file, std::move(statements)));
}

std::unique_ptr<PrefsStore> PrefsStore::OpenMemory() {
  int code = SQLITE_OK;
  std::string reason;
  auto store = Connect(":memory:", {}, code, reason);
  if (!store) {
    log::Error(fmt::format("prefs: cannot create an in-memory store: {}", reason));
  }
  return store;
}

Result<std::unique_ptr<PrefsStore>> PrefsStore::OpenFile(const fs::path& file) {
  if (file.empty()) {
    return Fail("prefs: no file given");
  }
  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      return Fail(fmt::format("prefs: cannot open {}: cannot create its folder: {}", file.string(),
                              ec.message()));
    }
  }
  int code = SQLITE_OK;
  std::string reason;
  std::unique_ptr<PrefsStore> store;
  if (HasDatabaseHeader(file)) {
    store = Connect(file.string(), file, code, reason);
    if (store) {
      return store;
    }
  } else {
    code = SQLITE_NOTADB;
    reason = "not a SQLite database";
  }
  if (!IsCorruptCode(code)) {
    // Locked by another process past the busy timeout, unreadable, a folder: nothing is
    // moved, and the caller decides (a game run refuses to start rather than lose writes).
    return Fail(fmt::format("prefs: cannot open {}: {}", file.string(), reason));
  }
  fs::path target = CorruptName(file);
  ec = MoveAside(file, target);
  if (ec) {
    return Fail(fmt::format("prefs: {} is corrupt ({}) and cannot be moved to {}: {}",
                            file.string(), reason, target.string(), ec.message()));
  }
  std::string firstReason = reason;
  store = Connect(file.string(), file, code, reason);
  if (!store) {
    return Fail(fmt::format(
        "prefs: {} was corrupt ({}) and moved to {}, but a new store cannot be created: {}",
        file.string(), firstReason, target.string(), reason));
  }
  log::Error(fmt::format("prefs: {} was corrupt ({}); moved it to {} and started an empty store",
                         file.string(), firstReason, target.string()));
  return store;
}

void PrefsStore::LogFailure(std::string_view what, std::string_view key) const {
  log::Error(fmt::format("prefs: cannot {} \"{}\" in {}: {}", what, key,
                         m_file.empty() ? std::string("memory") : m_file.string(),
                         sqlite3_errmsg(m_db)));
}

bool PrefsStore::Set(std::string_view key, const PrefValue& value) {
  sqlite3_stmt* stmt = m_statements->set.stmt;
  StatementUse use(stmt);
  int rc = BindText(stmt, 1, key);
  if (const auto* text = std::get_if<std::string>(&value)) {
    rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(stmt, 2, kString);
    rc = rc != SQLITE_OK ? rc : BindText(stmt, 3, *text);
  } else if (const int* i = std::get_if<int>(&value)) {
    rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(stmt, 2, kInt);
    rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(stmt, 3, *i);
  } else {
    // SQLite keeps NaN as NULL; the kind column says it was a float, so it reads back as NaN.
    rc = rc != SQLITE_OK ? rc : sqlite3_bind_int(stmt, 2, kFloat);
    rc = rc != SQLITE_OK ? rc : sqlite3_bind_double(stmt, 3, std::get<float>(value));
  }
  if (rc != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
    LogFailure("store", key);
    return false;
  }
  return true;
}

std::optional<PrefValue> PrefsStore::Get(std::string_view key) {
  sqlite3_stmt* stmt = m_statements->get.stmt;
  StatementUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) {
    LogFailure("read", key);
    return std::nullopt;
  }
  int rc = sqlite3_step(stmt);
  if (rc == SQLITE_DONE) {
    return std::nullopt;
  }
  if (rc != SQLITE_ROW) {
    LogFailure("read", key);
    return std::nullopt;
  }
  switch (sqlite3_column_int(stmt, 0)) {
    case kString: {
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 1));
      int size = sqlite3_column_bytes(stmt, 1);
      return PrefValue(std::string(text != nullptr ? text : "", static_cast<std::size_t>(size)));
    }
    case kInt:
      return PrefValue(sqlite3_column_int(stmt, 1));
    case kFloat:
      if (sqlite3_column_type(stmt, 1) == SQLITE_NULL) {
        return PrefValue(std::numeric_limits<float>::quiet_NaN());
      }
      return PrefValue(static_cast<float>(sqlite3_column_double(stmt, 1)));
    default:
      return std::nullopt;  // a kind this code never writes
  }
}

bool PrefsStore::Has(std::string_view key) {
  sqlite3_stmt* stmt = m_statements->has.stmt;
  StatementUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK) {
    LogFailure("look up", key);
    return false;
  }
  int rc = sqlite3_step(stmt);
  if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
    LogFailure("look up", key);
  }
  return rc == SQLITE_ROW;
}

bool PrefsStore::Delete(std::string_view key) {
  sqlite3_stmt* stmt = m_statements->erase.stmt;
  StatementUse use(stmt);
  if (BindText(stmt, 1, key) != SQLITE_OK || sqlite3_step(stmt) != SQLITE_DONE) {
    LogFailure("delete", key);
    return false;
  }
  return true;
}

bool PrefsStore::DeleteAll() {
  sqlite3_stmt* stmt = m_statements->eraseAll.stmt;
  StatementUse use(stmt);
  if (sqlite3_step(stmt) != SQLITE_DONE) {
    LogFailure("delete", "*");
    return false;
  }
  return true;
}

}  // namespace engine
