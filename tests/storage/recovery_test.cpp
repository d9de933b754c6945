// A store that a killed process left with a hot rollback journal is recovered by SQLite when
// it is ours, and still refused, byte for byte unchanged, when it is not.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/storage/sqlite_settings.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::SqliteSettings;
using storage_test::readBytes;
using storage_test::TempDir;

void execOrDie(sqlite3* db, const char* sql) {
  if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) _exit(3);
}

/// Runs `setup` (committed), then in a child process starts a transaction that writes enough
/// to spill pages into the file and dies in the middle of it, as a kill -9 would leave it:
/// the file half-written and its journal hot.
void dieInsideATransaction(const std::filesystem::path& file, const char* setup,
                           const char* uncommitted) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    sqlite3* db = nullptr;
    if (sqlite3_open(file.c_str(), &db) != SQLITE_OK) _exit(2);
    execOrDie(db, "PRAGMA journal_mode = DELETE");
    if (*setup) execOrDie(db, setup);
    execOrDie(db, "PRAGMA cache_size = 2; BEGIN IMMEDIATE");
    execOrDie(db, uncommitted);
    _exit(0);  // no commit, no rollback, no close
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  const auto journal = file.string() + "-journal";
  ASSERT_TRUE(std::filesystem::exists(journal));
  ASSERT_GT(std::filesystem::file_size(journal), 0u);
}

// Enough rows of long keys to overflow a cache of two pages many times over.
constexpr const char* kSpill =
    "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
    "INSERT INTO %s SELECT hex(randomblob(300)) || i, i FROM n";

std::string spillInto(const char* table) {
  char sql[512];
  std::snprintf(sql, sizeof sql, kSpill, table);
  return sql;
}

TEST(SqliteSettingsRecovery, AFirstRunKilledInItsFirstTransactionStartsFresh) {
  TempDir dir;
  const auto file = dir / "settings.db";
  std::string spill = "CREATE TABLE settings (key TEXT, value INTEGER); " + spillInto("settings");
  dieInsideATransaction(file, "", spill.c_str());

  std::string error;
  auto store = SqliteSettings::open(file, error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("MHorse"), 0);
  store->setInt("MHorse", 1);
  store->commit();
  store.reset();
  // And every start after it.
  store = SqliteSettings::open(file, error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("MHorse"), 1);
}

TEST(SqliteSettingsRecovery, AStoreWithAHotJournalKeepsWhatWasCommittedBeforeIt) {
  TempDir dir;
  const auto file = dir / "settings.db";
  {
    std::string error;
    auto store = SqliteSettings::open(file, error);
    ASSERT_NE(store, nullptr) << error;
    store->setInt("HUnlockLevels", 4);
    store->commit();
  }
  // Where the file system can't share memory, the store runs with a rollback journal.
  dieInsideATransaction(file, "",
                        ("UPDATE settings SET value = 99; " + spillInto("settings")).c_str());

  std::string error;
  auto store = SqliteSettings::open(file, error);
  ASSERT_NE(store, nullptr) << error;
  EXPECT_EQ(store->getInt("HUnlockLevels"), 4);
  store.reset();
  sqlite3* db = nullptr;
  sqlite3_stmt* rows = nullptr;
  ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM settings", -1, &rows, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(rows), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(rows, 0), 1) << "rows of the killed transaction survived";
  sqlite3_finalize(rows);
  sqlite3_close(db);
}

TEST(SqliteSettingsRecovery, AForeignDatabaseWithAHotJournalIsRefusedAndLeftAsItIs) {
  TempDir dir;
  const auto file = dir / "settings.db";
  dieInsideATransaction(file, "CREATE TABLE scores (player TEXT, points INTEGER)",
                        spillInto("scores").c_str());
  const std::string bytes = readBytes(file);
  const std::string journal = readBytes(file.string() + "-journal");

  std::string error;
  auto store = SqliteSettings::open(file, error);
  EXPECT_EQ(store, nullptr);
  EXPECT_NE(error.find("another program"), std::string::npos) << error;
  EXPECT_NE(error.find(file.string()), std::string::npos) << error;
  EXPECT_EQ(readBytes(file), bytes);
  EXPECT_EQ(readBytes(file.string() + "-journal"), journal);
}

}  // namespace
