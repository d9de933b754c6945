// The SQLite settings store: values, commits, reopening, and files that are not ours.

#include "platform/storage/sqlite_settings.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/log.h"
#include "platform/core/registry.h"
#include "platform/engine/engine.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::SqliteSettings;
using storage_test::readBytes;
using storage_test::TempDir;
using storage_test::writeBytes;

// Uses EXPECT because gtest's ASSERT macros only work in functions that return void. A failed open
// is therefore recorded but still returns null, and each caller checks the pointer with
// ASSERT_TRUE before using it.
std::unique_ptr<SqliteSettings> openOrFail(const std::filesystem::path& file,
                                           engine::Log* log = nullptr) {
  std::string error;
  auto store = SqliteSettings::open(file, error, log);
  EXPECT_NE(store, nullptr) << error;
  EXPECT_EQ(error, "");
  return store;
}

/// A second, independent connection to the file, as another process would have.
class RawDb {
 public:
  // sqlite3_open creates a missing file, which the helpers below rely on to build databases from
  // nothing.
  explicit RawDb(const std::filesystem::path& file) {
    EXPECT_EQ(sqlite3_open(file.c_str(), &db_), SQLITE_OK);
  }
  // In write-ahead mode, closing the last connection normally copies the log into the file and
  // removes the -wal. Helpers that let a RawDb go out of scope therefore leave their tables in the
  // main file, unless they turn this off as foreignWalWithUncheckpointedWrites does.
  ~RawDb() { sqlite3_close(db_); }
  // A copy would close the same handle a second time.
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
    EXPECT_EQ(rc, SQLITE_OK) << sql << ": " << (message ? message : "");
    // SQLite allocates the message, so its own free must release it; a null pointer is fine there.
    sqlite3_free(message);
  }
  /// The stored value under `key`, or nullopt when there is no row.
  std::optional<int64_t> value(const std::string& key) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, "SELECT value FROM settings WHERE key = ?1", -1, &s, nullptr);
    // Binding with an explicit length keeps keys with a nul inside whole. SQLITE_STATIC makes
    // SQLite use the caller's bytes without copying them, which holds because the statement is
    // finalized before `key` can go away.
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    std::optional<int64_t> out;
    if (sqlite3_step(s) == SQLITE_ROW) out = sqlite3_column_int64(s, 0);
    sqlite3_finalize(s);
    return out;
  }
  // Returns the first column of the first row, or an empty string when the query yields no row.
  std::string text(const std::string& sql) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr);
    std::string out;
    if (sqlite3_step(s) == SQLITE_ROW)
      out = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return out;
  }
  // For settings that have no SQL form, such as sqlite3_db_config. The handle still belongs to
  // this object, so callers must not close it.
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// ---- values ---------------------------------------------------------------------------------

struct Write {
  std::string key;
  int32_t value;
};
struct Read {
  std::string key;
  int32_t expected;
};
// The writes are applied in order within one commit; the reads must then hold at every stage of
// the test, not just at the end.
struct ValueCase {
  const char* name;
  std::vector<Write> writes;
  std::vector<Read> reads;
};
// gtest finds this by argument lookup and shows the case name in failures instead of a dump of the
// struct's bytes.
void PrintTo(const ValueCase& c, std::ostream* os) {
  *os << c.name;
}

// Several cases pair a written key with a near miss that must read 0. "_" would match the stored
// "%" if lookup used LIKE patterns, "two words" differs from its neighbour by a trailing space,
// and "nul" is what "nul\0inside" shrinks to if it is cut at the nul. That key is built with its
// length, 10, because the plain constructor would cut it there too.
const std::vector<ValueCase> kValueCases = {
    {"AbsentKeyReadsZero", {}, {{"HLevel", 0}, {"", 0}}},
    {"WriteIsRead", {{"HLevel", 3}}, {{"HLevel", 3}, {"LLevel", 0}}},
    {"LaterWriteReplaces", {{"HLevel", 3}, {"HLevel", 5}}, {{"HLevel", 5}}},
    {"WritingZeroKeepsZero", {{"FireBase", 4}, {"FireBase", 0}}, {{"FireBase", 0}}},
    {"KeysAreCaseSensitive",
     {{"HLevel", 1}, {"hlevel", 2}, {"HLEVEL", 3}},
     {{"HLevel", 1}, {"hlevel", 2}, {"HLEVEL", 3}, {"Hlevel", 0}}},
    {"FullIntegerRange",
     {{"min", std::numeric_limits<int32_t>::min()}, {"max", std::numeric_limits<int32_t>::max()}},
     {{"min", std::numeric_limits<int32_t>::min()}, {"max", std::numeric_limits<int32_t>::max()}}},
    {"OutOfRangeValuesAreKept",
     {{"HUnlockLevels", 99}, {"MHorse", -7}},
     {{"HUnlockLevels", 99}, {"MHorse", -7}}},
    {"KeysThatLookLikeSqlAreJustKeys",
     {{"x'); DROP TABLE settings; --", 1}, {"' OR '1'='1", 2}, {"%", 3}},
     {{"x'); DROP TABLE settings; --", 1}, {"' OR '1'='1", 2}, {"%", 3}, {"_", 0}}},
    {"UnusualKeys",
     {{"", 8}, {"two words ", 9}, {"Pferd\xc3\xa4", 10}, {std::string("nul\0inside", 10), 11}},
     {{"", 8},
      {"two words ", 9},
      {"two words", 0},
      {"Pferd\xc3\xa4", 10},
      {std::string("nul\0inside", 10), 11},
      {"nul", 0}}},
};

class SqliteSettingsValues : public ::testing::TestWithParam<ValueCase> {
 protected:
  TempDir dir;
};

// Checks the same reads three times: while the writes are pending, after the commit, and from a
// new store on the same file. The inner scope closes the first store, so the last round can only
// see what reached the disk.
TEST_P(SqliteSettingsValues, ReadAtOnceAfterCommitAndAfterReopening) {
  const ValueCase& c = GetParam();
  const auto file = dir / "settings.db";
  {
    auto store = openOrFail(file);
    ASSERT_TRUE(store);
    for (const Write& w : c.writes)
      store->setInt(w.key, w.value);
    for (const Read& r : c.reads)
      EXPECT_EQ(store->getInt(r.key), r.expected) << "before commit: " << r.key;
    store->commit();
    EXPECT_EQ(store->pendingCount(), 0u);
    for (const Read& r : c.reads)
      EXPECT_EQ(store->getInt(r.key), r.expected) << "after commit: " << r.key;
  }
  auto reopened = openOrFail(file);
  ASSERT_TRUE(reopened);
  for (const Read& r : c.reads)
    EXPECT_EQ(reopened->getInt(r.key), r.expected) << "after reopening: " << r.key;
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, SqliteSettingsValues, ::testing::ValuesIn(kValueCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ---- commits --------------------------------------------------------------------------------

class SqliteSettingsTest : public ::testing::Test {
 protected:
  TempDir dir;
  // Initialized from `dir`, so it must stay declared after it.
  std::filesystem::path file = dir / "settings.db";
};

// The second connection sees committed data only, so it tells a pending write from a saved one.
// Nullopt means no row at all, which a stored 0 would not give.
TEST_F(SqliteSettingsTest, WritesReachTheFileOnlyAtCommit) {
  auto store = openOrFail(file);
  ASSERT_TRUE(store);
  RawDb other(file);
  store->setInt("HLevel", 2);
  store->setInt("MHorse", 1);
  EXPECT_EQ(other.value("HLevel"), std::nullopt);
  EXPECT_EQ(store->pendingCount(), 2u);
  store->commit();
  EXPECT_EQ(other.value("HLevel"), 2);
  EXPECT_EQ(other.value("MHorse"), 1);
}

// Pending writes are counted against what the file holds, not against the number of calls. With 3
// stored, writing 4 and then 3 again leaves nothing pending. An absent key also reads 0, yet
// writing 0 to it counts as one change, because the row itself is new.
TEST_F(SqliteSettingsTest, WritingBackTheStoredValueIsNoChangeToCommit) {
  auto store = openOrFail(file);
  ASSERT_TRUE(store);
  store->setInt("HLevel", 3);
  store->setInt("FireBase", 0);  // a row of its own, although it reads as an absent key
  store->commit();

  store->setInt("HLevel", 3);
  EXPECT_EQ(store->pendingCount(), 0u);
  store->setInt("HLevel", 4);
  EXPECT_EQ(store->getInt("HLevel"), 4);
  store->setInt("HLevel", 3);  // back to what the file holds within the frame
  EXPECT_EQ(store->pendingCount(), 0u);
  EXPECT_EQ(store->getInt("HLevel"), 3);
  store->setInt("FireBase", 0);
  EXPECT_EQ(store->pendingCount(), 0u);
  store->setInt("LLevel", 0);  // never written before: a new row
  EXPECT_EQ(store->pendingCount(), 1u);
  store->commit();
  RawDb other(file);
  EXPECT_EQ(other.value("HLevel"), 3);
  EXPECT_EQ(other.value("LLevel"), 0);
}

TEST_F(SqliteSettingsTest, StoreIsDurableWriteAheadLogged) {
  auto store = openOrFail(file);
  ASSERT_TRUE(store);
  RawDb other(file);
  EXPECT_EQ(other.text("PRAGMA journal_mode"), "wal");
}

TEST_F(SqliteSettingsTest, WritesLeftPendingAreSavedWhenTheStoreCloses) {
  {
    auto store = openOrFail(file);
    ASSERT_TRUE(store);
    // No commit follows: closing the store at the end of this scope has to save the value.
    store->setInt("DogLevel", 4);
  }
  auto reopened = openOrFail(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->getInt("DogLevel"), 4);
}

TEST_F(SqliteSettingsTest, FailedCommitNamesTheFileAndKeepsTheWritesForTheNextOne) {
  // Declared before the store, so it is destroyed after it; the store reports failed commits to
  // this log.
  engine::Log log;
  engine::LogCapture capture(log);
  auto store = openOrFail(file, &log);
  ASSERT_TRUE(store);
  store->setInt("HUnlockLevels", 2);
  store->commit();

  {
    RawDb locker(file);
    locker.exec("BEGIN EXCLUSIVE");  // another writer holds the file
    store->setInt("HUnlockLevels", 3);
    store->setInt("HLevel", 3);
    store->commit();
    store->commit();  // still locked: retried, but not reported a second time
    ASSERT_EQ(capture.errors().size(), 1u);
    EXPECT_NE(capture.errors()[0].find(file.string()), std::string::npos) << capture.errors()[0];
    // Two keys, although two commits failed: a retry does not queue the writes again.
    EXPECT_EQ(store->pendingCount(), 2u);
    EXPECT_EQ(store->getInt("HUnlockLevels"), 3);  // reads are not affected
    locker.exec("ROLLBACK");
  }
  store->commit();
  EXPECT_EQ(store->pendingCount(), 0u);
  // Still the one error from the locked period; the commit that got through adds none.
  EXPECT_EQ(capture.errors().size(), 1u);
  store.reset();
  auto reopened = openOrFail(file);
  ASSERT_TRUE(reopened);
  EXPECT_EQ(reopened->getInt("HUnlockLevels"), 3);
  EXPECT_EQ(reopened->getInt("HLevel"), 3);
}

// The engine commits its store at the end of every frame.
class StorageFrameWriter : public engine::Component {
 public:
  int32_t next = 1;
  // Stores 1 in the first frame, 2 in the second, so the value in the file tells how many frames
  // were committed.
  void onFrame() override { engine().settings().setInt("frames", next++); }
};
RC_REGISTER_COMPONENT(StorageFrameWriter, [](auto&) {});

TEST_F(SqliteSettingsTest, EngineCommitsTheFramesWritesAtItsEnd) {
  engine::Engine eng;
  auto store = openOrFail(file, &eng.log());
  ASSERT_TRUE(store);
  // The engine owns the store from here on and `store` is null, so the checks below go through a
  // separate connection.
  eng.setSettings(std::move(store));
  auto scene = std::make_unique<engine::Scene>("Test");
  scene->createObject().addComponent<StorageFrameWriter>();
  eng.runScene(std::move(scene));
  RawDb other(file);
  // The test never calls commit itself; a value seen by the other connection must come from the
  // engine's own commit in this step.
  eng.step(1.0 / 60);
  EXPECT_EQ(other.value("frames"), 1);
  eng.step(1.0 / 60);
  EXPECT_EQ(other.value("frames"), 2);
}

TEST_F(SqliteSettingsTest, MissingFoldersAreMade) {
  const auto nested = dir / "a/b/ranch-courier/settings.db";
  auto store = openOrFail(nested);
  ASSERT_TRUE(store);
  EXPECT_TRUE(std::filesystem::is_regular_file(nested));
}

TEST_F(SqliteSettingsTest, WhatAFirstRunKilledEarlyLeavesIsAFreshStore) {
  struct Case {
    const char* name;
    void (*make)(const std::filesystem::path& file);
  };
  const Case cases[] = {
      {"an empty file", [](const std::filesystem::path& f) { writeBytes(f, ""); }},
      {"a database header and nothing else",
       [](const std::filesystem::path& f) { RawDb(f).exec("PRAGMA journal_mode = WAL"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stores of the previous round are closed by now, so each case starts with no database in
    // place.
    std::filesystem::remove(file);
    c.make(file);
    auto fresh = openOrFail(file);
    ASSERT_TRUE(fresh);
    fresh->setInt("MLion", 1);
    fresh->commit();
    fresh.reset();
    auto reopened = openOrFail(file);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->getInt("MLion"), 1);
  }
}

// ---- files that are not ours ----------------------------------------------------------------

struct ForeignCase {
  const char* name;
  /// Makes the file at the path; may leave side files (-wal) that must stay too.
  void (*make)(const std::filesystem::path& file);
  const char* reason;  // part of the error text
};
void PrintTo(const ForeignCase& c, std::ostream* os) {
  *os << c.name;
}

// The fixed seed gives the same 4096 bytes on every run, so the case can't turn into something
// else by chance.
void randomBytes(const std::filesystem::path& file) {
  std::mt19937 rng(7);
  std::string bytes(4096, '\0');
  for (char& b : bytes)
    b = static_cast<char>(rng());
  writeBytes(file, bytes);
}

void textFile(const std::filesystem::path& file) {
  writeBytes(file, "HLevel=3\nMHorse=1\n");
}

void foreignSchema(const std::filesystem::path& file) {
  RawDb db(file);
  db.exec("CREATE TABLE scores (player TEXT, points INTEGER); INSERT INTO scores VALUES ('a', 1)");
}

void foreignSettingsTable(const std::filesystem::path& file) {
  // Another program's "settings" table of the same shape, but not our file.
  RawDb db(file);
  // The columns and key alone don't make a file ours: this one must be refused as another
  // program's.
  db.exec(
      "CREATE TABLE settings (key TEXT PRIMARY KEY NOT NULL, value INTEGER NOT NULL) WITHOUT "
      "ROWID; INSERT INTO settings VALUES ('volume', 80)");
}

void ourStoreWithAnExtraTable(const std::filesystem::path& file) {
  {
    std::string error;
    auto store = SqliteSettings::open(file, error);
    // In a helper, ASSERT leaves only the helper; the test that called it goes on.
    ASSERT_TRUE(store) << error;
    store->setInt("HLevel", 2);
  }
  // Opened after the store has closed, so the value is saved and the extra table is the one thing
  // that sets this file apart.
  RawDb db(file);
  db.exec("CREATE TABLE extra (x)");
}

void foreignWalWithUncheckpointedWrites(const std::filesystem::path& file) {
  RawDb db(file);
  db.exec("PRAGMA journal_mode = WAL; CREATE TABLE notes (body TEXT)");
  db.exec("INSERT INTO notes VALUES ('still only in the log')");
  // Closing would otherwise move the log into the main file and delete it. With this set, the
  // table and its row stay in the -wal, so the store has to take the log into account to see that
  // the database is not empty.
  sqlite3_db_config(db.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

void emptyDatabaseOfAnotherProgram(const std::filesystem::path& file) {
  RawDb db(file);
  // Differs from the header-only file that a killed first run leaves, which is accepted as fresh:
  // here a version number has been set, and the file must be refused.
  db.exec("PRAGMA user_version = 12");  // a valid database with no tables at all
}

void damagedStore(const std::filesystem::path& file) {
  {
    std::string error;
    auto store = SqliteSettings::open(file, error);
    ASSERT_TRUE(store) << error;
    // Enough rows to make the file grow past its first two pages. They are saved when the store
    // closes at the end of this scope, before the bytes are read back.
    for (int i = 0; i < 400; ++i)
      store->setInt("key number " + std::to_string(i), i);
  }
  // Scribble over the header of the second page, the root of the table's b-tree.
  std::string bytes = readBytes(file);
  // With pages of 4096 bytes, page two covers bytes 4096 to 8191, so a larger file is sure to
  // contain it. The loop then overwrites bytes 4096 to 4111 and leaves page one, with the database
  // header, as it was.
  ASSERT_GT(bytes.size(), 8192u);
  for (size_t i = 4096; i < 4096 + 16; ++i)
    bytes[i] = static_cast<char>(0xA5);
  writeBytes(file, bytes);
}

// Each reason is matched as a part of the error text, so the wording in the store and the strings
// here must change together.
const std::vector<ForeignCase> kForeignCases = {
    {"RandomBytes", randomBytes, "not an SQLite database"},
    {"TextFile", textFile, "not an SQLite database"},
    {"DatabaseWithAForeignSchema", foreignSchema, "another program"},
    {"ForeignTableNamedSettings", foreignSettingsTable, "another program"},
    {"OurStoreWithAnExtraTable", ourStoreWithAnExtraTable, "schema is not the settings table"},
    {"ForeignDatabaseWithAWriteAheadLog", foreignWalWithUncheckpointedWrites, "another program"},
    {"EmptyDatabaseOfAnotherProgram", emptyDatabaseOfAnotherProgram, "another program"},
    {"DamagedStore", damagedStore, "damaged"},
};

class SqliteSettingsForeignFile : public ::testing::TestWithParam<ForeignCase> {
 protected:
  TempDir dir;
};

TEST_P(SqliteSettingsForeignFile, IsReportedWithItsPathAndLeftAsItIs) {
  const ForeignCase& c = GetParam();
  const auto file = dir / "settings.db";
  const auto wal = dir / "settings.db-wal";
  c.make(file);
  // Taken after the maker has closed its connections and before the store touches the file, so any
  // difference later is the store's doing.
  const std::string before = readBytes(file);
  const bool hadWal = std::filesystem::exists(wal);
  const std::string walBefore = hadWal ? readBytes(wal) : "";

  std::string error;
  auto store = SqliteSettings::open(file, error);
  EXPECT_EQ(store, nullptr);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_NE(error.find(c.reason), std::string::npos) << error;

  EXPECT_EQ(readBytes(file), before);
  // Covers both directions: an existing log must not be removed, and a refused file must not gain
  // one.
  ASSERT_EQ(std::filesystem::exists(wal), hadWal);
  if (hadWal) {
    EXPECT_EQ(readBytes(wal), walBefore);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, SqliteSettingsForeignFile, ::testing::ValuesIn(kForeignCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(SqliteSettingsTest, PathsThatCannotHoldAStoreAreReportedWithThePath) {
  std::filesystem::create_directory(file);  // a folder where the file should be
  std::string error;
  EXPECT_EQ(SqliteSettings::open(file, error), nullptr);
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;

  writeBytes(dir / "plain", "x");  // a file where a folder should be
  const auto under = dir / "plain/settings.db";
  // The string is reused, so the checks below see only what the second open reports.
  error.clear();
  EXPECT_EQ(SqliteSettings::open(under, error), nullptr);
  EXPECT_NE(error.find(under.string()), std::string::npos) << error;
  // The plain file must not be replaced by a folder when the store makes missing parents.
  EXPECT_EQ(readBytes(dir / "plain"), "x");
}

// ---- default location -----------------------------------------------------------------------

class ScopedEnv {
 public:
  // A null value unsets the variable, while an empty string sets it to empty; the location test
  // needs both. The name is kept as a pointer, so it must outlive this object, as the literals
  // used here do.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because the setenv or unsetenv below may invalidate the pointer getenv
    // returned.
    if (const char* old = getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  const char* name_;
  // Nullopt means the variable was not set, so the destructor removes it instead of leaving it
  // empty.
  std::optional<std::string> old_;
};

TEST(SqliteSettingsLocation, DefaultDataDirFollowsXdgWithTheHomeFallback) {
  struct Case {
    const char* xdg;
    const char* home;
    const char* expected;
  };
  // Only an absolute XDG_DATA_HOME is used. Unset, empty and relative values all fall back to
  // .local/share under HOME: "relative/data" with "/home/p" gives
  // "/home/p/.local/share/ranch-courier".
  const Case cases[] = {
      {"/xdg/data", "/home/p", "/xdg/data/ranch-courier"},
      {nullptr, "/home/p", "/home/p/.local/share/ranch-courier"},
      {"", "/home/p", "/home/p/.local/share/ranch-courier"},
      {"relative/data", "/home/p", "/home/p/.local/share/ranch-courier"},
  };
  for (const Case& c : cases) {
    // Both variables are restored at the end of each round, so no case sees the values of the one
    // before.
    ScopedEnv xdg("XDG_DATA_HOME", c.xdg);
    ScopedEnv home("HOME", c.home);
    EXPECT_EQ(engine::defaultDataDir(), std::filesystem::path(c.expected))
        << "XDG_DATA_HOME=" << (c.xdg ? c.xdg : "(unset)");
  }
  EXPECT_EQ(engine::settingsFile("/d"), std::filesystem::path("/d/settings.db"));
}

}  // namespace
