/*
 * Checks the static Prefs calls against both kinds of store: the one in memory that is in use
 * while no file is open, and the SQLite file that a successful Open puts in its place. The calls
 * share one current store, so Open and Close decide where the next Set or Get goes. Tests about
 * persistence therefore close and reopen the file before they read again, because a read through
 * the still open store would not show that the value reached the disk. Failures of Open come back
 * as a Status, and the captured log is used to check that nothing is reported twice.
 */
#include "engine/prefs/prefs.h"

#include <sqlite3.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>

#include "tests/engine/prefs/prefs_test_util.h"

namespace engine::prefs_test {
namespace {

TEST_F(PrefsTest, MemoryStoreWithoutOpen) {
  EXPECT_FALSE(Prefs::IsOpen());
  Prefs::SetInt("level", 3);
  EXPECT_EQ(Prefs::GetInt("level"), 3);
  Prefs::Save();  // harmless
  // Close starts over with an empty memory store.
  Prefs::Close();
  EXPECT_FALSE(Prefs::HasKey("level"));
  EXPECT_EQ(m_log->Count(LogLevel::Error), 0u);
}

// Pass 0 writes each value and reads it at once; pass 1 skips the writes, so what it reads can
// only come from the file reopened at the end of pass 0. The fallbacks ("fallback", 42, 42.0f) are
// not among the stored values, so a lost key cannot pass for a stored one.
TEST_F(PrefsTest, ValuesRoundTripThroughTheFile) {
  fs::path file = FreshFile();
  EXPECT_TRUE(Prefs::Open(file).ok());
  ASSERT_TRUE(Prefs::IsOpen());
  // The explicit length of 10 (3 + 1 + 6 characters) keeps the part after the embedded NUL; built
  // from the bare literal the string would end at "nul". The empty string has to come back as a
  // stored value and not as a missing key.
  const std::string strings[] = {"",
                                 "plain",
                                 "中文 ünïcödé",
                                 std::string("nul\0inside", 10),
                                 std::string(100000, 'x'),
                                 "quote ' and \" and ;"};
  const int ints[] = {0, 1, -1, INT_MAX, INT_MIN};
  const float floats[] = {0.0f,
                          0.1f,
                          -1e30f,
                          std::numeric_limits<float>::denorm_min(),
                          std::numeric_limits<float>::infinity(),
                          3.4028235e38f};
  for (int pass = 0; pass < 2; ++pass) {
    for (std::size_t i = 0; i < std::size(strings); ++i) {
      std::string key = "s" + std::to_string(i);
      if (pass == 0) {
        Prefs::SetString(key, strings[i]);
      }
      EXPECT_EQ(Prefs::GetString(key, "fallback"), strings[i]) << key;
    }
    for (std::size_t i = 0; i < std::size(ints); ++i) {
      std::string key = "i" + std::to_string(i);
      if (pass == 0) {
        Prefs::SetInt(key, ints[i]);
      }
      EXPECT_EQ(Prefs::GetInt(key, 42), ints[i]) << key;
    }
    for (std::size_t i = 0; i < std::size(floats); ++i) {
      std::string key = "f" + std::to_string(i);
      if (pass == 0) {
        Prefs::SetFloat(key, floats[i]);
      }
      EXPECT_EQ(Prefs::GetFloat(key, 42.0f), floats[i]) << key;
    }
    // NaN compares unequal to itself, so it cannot sit in the table checked with EXPECT_EQ and
    // needs isnan.
    if (pass == 0) {
      Prefs::SetFloat("nan", std::nanf(""));
    }
    EXPECT_TRUE(std::isnan(Prefs::GetFloat("nan", 1.0f)));
    // Second pass reads everything back from a reopened file.
    Prefs::Close();
    EXPECT_TRUE(Prefs::Open(file).ok());
  }
  EXPECT_EQ(m_log->Count(LogLevel::Error), 0u);
}

TEST_F(PrefsTest, TypeMismatchReturnsTheFallback) {
  Prefs::SetString("s", "12");
  Prefs::SetInt("i", 7);
  Prefs::SetFloat("f", 2.5f);
  struct Case {
    const char* what;
    bool ok;
  };
  // The calls run while the array is initialised, so the results are fixed before "s" is
  // overwritten below. The one conversion allowed is int to float (7 reads as 7.0f); a float read
  // as an int gives the fallback, not a truncated 2, and the string "12" is not parsed.
  const Case cases[] = {
      {"string as int", Prefs::GetInt("s", -1) == -1},
      {"string as float", Prefs::GetFloat("s", -1.0f) == -1.0f},
      {"int as string", Prefs::GetString("i", "fb") == "fb"},
      {"int as float converts", Prefs::GetFloat("i", -1.0f) == 7.0f},
      {"float as int", Prefs::GetInt("f", -1) == -1},
      {"float as string", Prefs::GetString("f", "fb") == "fb"},
      {"missing string", Prefs::GetString("none", "fb") == "fb"},
      {"missing int", Prefs::GetInt("none", 5) == 5},
      {"missing float", Prefs::GetFloat("none", 0.5f) == 0.5f},
      {"default fallbacks", Prefs::GetString("none").empty() && Prefs::GetInt("none") == 0 &&
                                Prefs::GetFloat("none") == 0.0f},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(c.ok) << c.what;
  }
  // Storing another type under the same key replaces the type as well.
  Prefs::SetFloat("s", 1.5f);
  EXPECT_EQ(Prefs::GetFloat("s"), 1.5f);
  EXPECT_EQ(Prefs::GetString("s", "fb"), "fb");
}

TEST_F(PrefsTest, KeysAreDataNotSql) {
  EXPECT_TRUE(Prefs::Open(FreshFile()).ok());
  // Pasted into a statement, this key would end the string literal and run a DELETE. It has to
  // work as an ordinary key, and "keep" has to survive the write.
  const std::string nasty = "x'); DELETE FROM prefs; --";
  Prefs::SetString("keep", "me");
  Prefs::SetString(nasty, "value");
  Prefs::SetInt("Case", 1);
  Prefs::SetInt("case", 2);
  // The empty string is a valid key with a value of its own.
  Prefs::SetInt("", 3);
  EXPECT_EQ(Prefs::GetString(nasty), "value");
  EXPECT_EQ(Prefs::GetString("keep"), "me");
  EXPECT_EQ(Prefs::GetInt("Case"), 1);  // keys are case-sensitive
  EXPECT_EQ(Prefs::GetInt("case"), 2);
  EXPECT_EQ(Prefs::GetInt(""), 3);
  // Spliced into a WHERE clause, this text would match every row. As plain data it names a key
  // that was never set, so the delete removes nothing.
  Prefs::DeleteKey("x' OR '1'='1");
  EXPECT_TRUE(Prefs::HasKey("keep"));
  EXPECT_TRUE(Prefs::HasKey(nasty));
}

TEST_F(PrefsTest, DeleteKeyAndDeleteAll) {
  fs::path file = FreshFile();
  EXPECT_TRUE(Prefs::Open(file).ok());
  Prefs::SetInt("a", 1);
  Prefs::SetString("b", "2");
  Prefs::SetFloat("c", 3.0f);
  EXPECT_TRUE(Prefs::HasKey("a"));
  Prefs::DeleteKey("a");
  // Deleting a key that does not exist is allowed and leaves the others alone.
  Prefs::DeleteKey("never-set");
  EXPECT_FALSE(Prefs::HasKey("a"));
  EXPECT_EQ(Prefs::GetInt("a", 9), 9);
  EXPECT_TRUE(Prefs::HasKey("b"));
  // Reopening shows that the delete reached the file and was not just applied to the open store.
  // The same is done after DeleteAll below.
  Prefs::Close();
  EXPECT_TRUE(Prefs::Open(file).ok());
  EXPECT_FALSE(Prefs::HasKey("a"));
  Prefs::DeleteAll();
  Prefs::Close();
  EXPECT_TRUE(Prefs::Open(file).ok());
  EXPECT_FALSE(Prefs::HasKey("b"));
  EXPECT_FALSE(Prefs::HasKey("c"));
}

TEST_F(PrefsTest, OpenSwitchesStoresAndCreatesFolders) {
  fs::path first = FreshFile("first.db");
  // Neither folder on this path exists yet, so Open has to create both before it can create the
  // file.
  fs::path second = first.parent_path() / "nested" / "deeper" / "second.db";
  Prefs::SetString("memory", "only");
  EXPECT_TRUE(Prefs::Open(first).ok());
  EXPECT_FALSE(Prefs::HasKey("memory"));  // the memory store is not copied into the file
  Prefs::SetString("where", "first");
  EXPECT_TRUE(Prefs::Open(second).ok());  // closes the first
  EXPECT_TRUE(fs::exists(second));
  EXPECT_FALSE(Prefs::HasKey("where"));
  Prefs::SetString("where", "second");
  // Going back and forth shows that each file kept its own "where", and that switching without a
  // Close loses no write.
  EXPECT_TRUE(Prefs::Open(first).ok());
  EXPECT_EQ(Prefs::GetString("where"), "first");
  EXPECT_TRUE(Prefs::Open(second).ok());
  EXPECT_EQ(Prefs::GetString("where"), "second");
  EXPECT_EQ(m_log->Count(LogLevel::Error), 0u);
}

TEST_F(PrefsTest, UnopenableFileIsAFailureAndNothingIsMoved) {
  fs::path dir = FreshFile("a-folder");
  fs::create_directories(dir);  // a folder where the file should be
  fs::path blocked = FreshFile("plain-file");
  WriteRaw(blocked, "x");
  // Two ways to fail: the path itself is a folder, and the path's parent is a regular file, so no
  // folder can be made there.
  for (const fs::path& bad : {dir, blocked / "child.db"}) {
    // Cleared for each path, so the size check below counts only what this Open logged.
    m_log->Clear();
    const Status opened = Prefs::Open(bad);
    ASSERT_FALSE(opened.ok()) << bad;
    EXPECT_NE(opened.error().find(bad.string()), std::string::npos) << opened.error();
    EXPECT_FALSE(Prefs::IsOpen()) << bad;
    EXPECT_EQ(m_log->Size(), 0u) << bad;  // the caller reports it
    Prefs::SetInt("still", 1);            // a tool can go on with a memory store
    EXPECT_EQ(Prefs::GetInt("still"), 1);
  }
  EXPECT_TRUE(fs::is_directory(dir));  // nothing was moved or deleted
  EXPECT_EQ(ReadAll(blocked), "x");
}

// Another process holding a write lock on the file past the busy timeout: a failure naming
// the lock, never a silent store in memory that would lose every write of the run.
TEST_F(PrefsTest, FileLockedByAnotherConnectionIsAFailure) {
  fs::path file = FreshFile("locked.db");
  EXPECT_TRUE(Prefs::Open(file).ok());
  Prefs::SetInt("kept", 7);
  Prefs::Close();
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  // BEGIN EXCLUSIVE takes the lock at once, without waiting for a first write, and the exclusive
  // locking mode keeps it until the connection is closed.
  ASSERT_EQ(sqlite3_exec(other, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE", nullptr, nullptr,
                         nullptr),
            SQLITE_OK);

  const Status opened = Prefs::Open(file);
  EXPECT_FALSE(opened.ok());
  EXPECT_NE(opened.error().find("locked"), std::string::npos) << opened.error();
  // A locked file must not be taken for a damaged one and set aside under a new name.
  EXPECT_TRUE(FilesStartingWith(file.parent_path(), "locked.db.corrupt-").empty());

  // The rollback ends the transaction, but in exclusive locking mode the lock goes only with the
  // connection, so the close has to come before the reopen.
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  EXPECT_TRUE(Prefs::Open(file).ok());
  EXPECT_EQ(Prefs::GetInt("kept"), 7);
}

}  // namespace
}  // namespace engine::prefs_test
