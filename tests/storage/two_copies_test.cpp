// Two copies of the game on one store: both start, and each write the game asks for reaches
// the file, so the last write of a key wins whichever copy made it.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/storage/sqlite_settings.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::SqliteSettings;
using storage_test::TempDir;

std::unique_ptr<SqliteSettings> openOrFail(const std::filesystem::path& file) {
  std::string error;
  auto store = SqliteSettings::open(file, error);
  EXPECT_NE(store, nullptr) << error;
  return store;
}

TEST(SqliteSettingsTwoCopies, AWriteOfTheValueTheOtherCopyReplacedIsWritten) {
  TempDir dir;
  const auto file = dir / "settings.db";
  auto a = openOrFail(file);
  auto b = openOrFail(file);
  ASSERT_TRUE(a && b);

  a->setInt("HLevel", 5);
  a->commit();
  b->setInt("HLevel", 7);
  b->commit();
  // A reads what the file holds now, and its write of 5 is a change again.
  EXPECT_EQ(a->getInt("HLevel"), 7);
  a->setInt("HLevel", 5);
  EXPECT_EQ(a->pendingCount(), 1u);
  a->commit();
  EXPECT_EQ(b->getInt("HLevel"), 5);
  a.reset();
  b.reset();
  EXPECT_EQ(openOrFail(file)->getInt("HLevel"), 5);
}

TEST(SqliteSettingsTwoCopies, AStartWaitsForTheOtherCopysWriteToEnd) {
  TempDir dir;
  const auto file = dir / "settings.db";
  storage_test::writeBytes(file, "");  // what a first start leaves before its first commit
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &other), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  std::thread release([other] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  });
  std::string error;
  auto store = SqliteSettings::open(file, error);
  release.join();
  sqlite3_close(other);
  ASSERT_NE(store, nullptr) << error;
  store->setInt("MLion", 1);
  store->commit();
  EXPECT_EQ(store->pendingCount(), 0u);
}

TEST(SqliteSettingsTwoCopies, CopiesStartingAtTheSameMomentAllStart) {
  TempDir dir;
  for (int round = 0; round < 20; ++round) {
    const auto file = dir / ("settings" + std::to_string(round) + ".db");
    int go[2];
    ASSERT_EQ(pipe(go), 0);
    pid_t children[3];
    for (pid_t& child : children) {
      child = fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        close(go[1]);
        char c;
        if (read(go[0], &c, 1) != 0) _exit(5);  // wait until the start signal closes the pipe
        std::string error;
        auto store = SqliteSettings::open(file, error);
        if (!store) {
          fprintf(stderr, "%s\n", error.c_str());
          _exit(3);
        }
        store->setInt("MDog", getpid());
        store->commit();
        _exit(store->pendingCount() == 0 ? 0 : 4);
      }
    }
    close(go[0]);
    close(go[1]);  // all start at once
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
          << "round " << round << ": a copy did not start, status " << status;
    }
  }
}

}  // namespace
