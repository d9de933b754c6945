// The last save when the game ends: it waits a bounded time for a busy file, and what it can't
// save is named key by key instead of being dropped.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/core/log.h"
#include "platform/storage/sqlite_settings.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::SqliteSettings;
using storage_test::TempDir;

class ExitSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    store = SqliteSettings::open(file, error, &log);
    ASSERT_NE(store, nullptr) << error;
    ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  }
  void TearDown() override { sqlite3_close(other); }

  /// Another copy of the game takes the file's write lock.
  void lockTheFile() {
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  }

  TempDir dir;
  std::filesystem::path file = dir / "settings.db";
  engine::Log log;
  std::unique_ptr<SqliteSettings> store;
  sqlite3* other = nullptr;
};

TEST_F(ExitSaveTest, WhatCannotBeSavedIsNamedWithItsValues) {
  lockTheFile();
  store->setInt("HLevel", 3);
  store->setInt("MHorse", 1);
  store->commit();  // a frame's commit fails and keeps them
  ASSERT_EQ(store->pendingCount(), 2u);

  store->setExitRetryTime(std::chrono::milliseconds(200));
  auto started = std::chrono::steady_clock::now();
  std::string unsaved = store->commitAtExit();
  auto took = std::chrono::steady_clock::now() - started;
  EXPECT_NE(unsaved.find(file.string()), std::string::npos) << unsaved;
  EXPECT_NE(unsaved.find("database is locked"), std::string::npos) << unsaved;
  EXPECT_NE(unsaved.find("HLevel = 3, MHorse = 1"), std::string::npos) << unsaved;
  EXPECT_EQ(unsaved.find('\n'), std::string::npos) << "one line";
  // It did try again for the time it was given.
  EXPECT_GE(took, std::chrono::milliseconds(200));
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
}

TEST_F(ExitSaveTest, AFileThatFreesUpWhileRetryingGetsTheValues) {
  lockTheFile();
  store->setInt("LUnlockLevels", 5);
  store->commit();
  std::thread release([this] {
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  std::string unsaved = store->commitAtExit();
  release.join();
  EXPECT_EQ(unsaved, "");
  EXPECT_EQ(store->pendingCount(), 0u);
  store.reset();
  std::string error;
  EXPECT_EQ(SqliteSettings::open(file, error)->getInt("LUnlockLevels"), 5);
}

TEST_F(ExitSaveTest, NothingPendingIsNothingToReport) {
  store->setInt("HLevel", 2);
  EXPECT_EQ(store->commitAtExit(), "");
  store->setInt("HLevel", 2);  // the value it holds
  lockTheFile();
  EXPECT_EQ(store->commitAtExit(), "");
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
}

}  // namespace
