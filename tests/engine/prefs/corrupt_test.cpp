/*
 * Puts unusable files where a preferences store should be and checks how Prefs::Open recovers.
 * Each test prepares the bytes first, either raw or through SQLite itself, and then opens the path
 * through Prefs. A file that cannot serve as a store is renamed beside the original with a
 * ".corrupt-" suffix, an error is logged, and an empty store takes over the path. A zero-length
 * file is the exception: it is accepted in place and nothing is logged.
 */
#include <sqlite3.h>

#include <string>

#include "engine/prefs/prefs.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace engine::prefs_test {
namespace {

// Goes to SQLite directly, past Prefs, to make well-formed databases whose tables are not the ones
// Prefs uses. A failed ASSERT returns from this helper only; the calling test carries on.
void Sql(const fs::path& file, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
      << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A real store file with enough rows to span many pages, then pages overwritten in the
// middle: the header still says SQLite, the b-tree does not hold together.
void MakeDamagedDatabase(const fs::path& file) {
  EXPECT_TRUE(Prefs::Open(file).ok());
  std::string big(300, 'v');
  for (int i = 0; i < 400; ++i) {
    Prefs::SetString("key" + std::to_string(i), big);
  }
  // The store has to be closed before its bytes are read and replaced underneath it.
  Prefs::Close();
  std::string bytes = ReadAll(file);
  // The overwrite below indexes up to byte 24575, so the file must be longer than that; 400 values
  // of 300 characters give at least 120000 bytes.
  ASSERT_GT(bytes.size(), 40000u);
  for (std::size_t i = 4096 * 2; i < 4096 * 6; ++i) {
    bytes[i] = static_cast<char>(i * 7);
  }
  WriteRaw(file, bytes);
}

TEST_F(PrefsTest, CorruptFileIsMovedAsideWithOneErrorLine) {
  struct Case {
    const char* name;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*make)(const fs::path&);
  };
  const Case cases[] = {
      {"garbage", [](const fs::path& f) { WriteRaw(f, std::string(5000, '#') + "not sqlite"); }},
      {"truncated header", [](const fs::path& f) { WriteRaw(f, "SQLite format 3"); }},
      {"foreign table", [](const fs::path& f) { Sql(f, "CREATE TABLE prefs (a, b, c, d)"); }},
      {"other tables, no prefs table",
       [](const fs::path& f) { Sql(f, "CREATE TABLE scores (name, points)"); }},
      {"damaged pages", MakeDamagedDatabase},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path file = FreshFile(std::string(c.name) + ".db");
    c.make(file);
    std::string original = ReadAll(file);
    // Making the damaged database opens Prefs too, and earlier rows log errors, so the log is
    // emptied for the count of one line to cover just the Open below.
    m_log->Clear();

    EXPECT_TRUE(Prefs::Open(file).ok());

    EXPECT_TRUE(Prefs::IsOpen());
    auto moved = FilesStartingWith(file.parent_path(), file.filename().string() + ".corrupt-");
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(ReadAll(moved[0]) == original);  // moved untouched
    ASSERT_EQ(m_log->Size(), 1u);
    LogEntry line = m_log->entries()[0];
    EXPECT_EQ(line.level, LogLevel::Error);
    EXPECT_EQ(line.message.find('\n'), std::string::npos) << line.message;
    EXPECT_NE(line.message.find(file.string()), std::string::npos) << line.message;
    EXPECT_NE(line.message.find(moved[0].string()), std::string::npos) << line.message;
    // The new store is empty, works, and lasts.
    EXPECT_FALSE(Prefs::HasKey("key1"));
    // Reading the value back after a close and reopen shows it reached the file, and the unchanged
    // log size shows the replacement store is not itself taken for corrupt.
    Prefs::SetString("fresh", "start");
    Prefs::Close();
    EXPECT_TRUE(Prefs::Open(file).ok());
    EXPECT_EQ(Prefs::GetString("fresh"), "start");
    EXPECT_EQ(m_log->Size(), 1u);
    Prefs::Close();
  }
}

TEST_F(PrefsTest, StaleJournalMovesAsideWithTheFile) {
  fs::path file = FreshFile();
  WriteRaw(file, "definitely not a database");
  // SQLite looks for a database's write-ahead log under this name, so a leftover one would sit
  // beside the new store as if it belonged to it.
  WriteRaw(file.string() + "-wal", "old log");
  EXPECT_TRUE(Prefs::Open(file).ok());
  ASSERT_TRUE(Prefs::IsOpen());
  auto moved = FilesStartingWith(file.parent_path(), "prefs.db.corrupt-");
  ASSERT_EQ(moved.size(), 2u);  // the file and its write-ahead log, side by side
  bool sawWal = false;
  for (const fs::path& p : moved) {
    if (p.string().ends_with("-wal")) {
      sawWal = true;
      EXPECT_EQ(ReadAll(p), "old log");
    }
  }
  EXPECT_TRUE(sawWal);
  Prefs::SetInt("n", 1);
  EXPECT_EQ(Prefs::GetInt("n"), 1);
}

TEST_F(PrefsTest, RepeatedCorruptionKeepsEveryCopy) {
  fs::path file = FreshFile();
  for (int i = 0; i < 3; ++i) {
    // From the second round on, Prefs still has the store from the previous round open, so it is
    // closed before the file is overwritten.
    Prefs::Close();
    WriteRaw(file, "garbage " + std::to_string(i) + std::string(200, '!'));
    EXPECT_TRUE(Prefs::Open(file).ok());
    ASSERT_TRUE(Prefs::IsOpen());
  }
  Prefs::Close();
  auto moved = FilesStartingWith(file.parent_path(), "prefs.db.corrupt-");
  EXPECT_EQ(moved.size(), 3u);  // same second, distinct names: nothing overwritten
  EXPECT_EQ(m_log->Count(LogLevel::Error), 3u);
}

TEST_F(PrefsTest, EmptyFileIsAnEmptyStore) {
  fs::path file = FreshFile();
  // SQLite treats a zero-length file as a valid empty database, so there is nothing to move aside.
  WriteRaw(file, "");
  EXPECT_TRUE(Prefs::Open(file).ok());
  EXPECT_TRUE(Prefs::IsOpen());
  EXPECT_EQ(m_log->Size(), 0u);
  EXPECT_TRUE(FilesStartingWith(file.parent_path(), "prefs.db.corrupt-").empty());
}

}  // namespace
}  // namespace engine::prefs_test
