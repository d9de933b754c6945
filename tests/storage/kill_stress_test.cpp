// Kill -9 at random moments, the first run of the game included (from no file at all, through
// its set-up, into its commits): after every kill the store is intact, holds every frame that
// was committed, and the game starts on it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <random>
#include <string>

#include "platform/storage/sqlite_settings.h"
#include "tests/storage/frame_writer.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::SqliteSettings;
using storage_test::frameKey;
using storage_test::integrityCheck;
using storage_test::writeFramesUntilKilled;

constexpr int kTrials = 500;
// Kills land from the first instant of the start to a few milliseconds into the commits.
constexpr int kLatestKillMicroseconds = 4000;

void removeStore(const std::filesystem::path& file) {
  std::error_code ec;
  for (const char* suffix : {"", "-journal", "-wal", "-shm"})
    std::filesystem::remove(file.string() + suffix, ec);
}

TEST(SqliteSettingsKillStress, EveryRandomKillLeavesAStoreTheGameStartsOn) {
  storage_test::TempDir dir;
  const auto file = dir / "settings.db";
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> killAfter(0, kLatestKillMicroseconds);

  int32_t committed = 0;  // the last frame known to be in the file
  for (int trial = 0; trial < kTrials; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    // Every fourth trial is a first run: nothing on disk yet.
    if (trial % 4 == 0) {
      removeStore(file);
      committed = 0;
    }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeFramesUntilKilled(file, committed + 1, fds[1]);
    }
    close(fds[1]);
    usleep(static_cast<useconds_t>(killAfter(rng)));
    kill(child, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "the writer ended by itself with status " << status;
    int32_t k = 0;
    while (read(fds[0], &k, sizeof k) == sizeof k)
      committed = k;
    close(fds[0]);

    // The game starts (recovering what the kill left), and the file it then holds is sound.
    std::string error;
    auto store = SqliteSettings::open(file, error);
    ASSERT_NE(store, nullptr) << error;
    ASSERT_EQ(integrityCheck(file), "ok");
    const int32_t last = store->getInt("frame");
    // The frame in flight when the kill came may or may not be in; nothing more, nothing less.
    ASSERT_GE(last, committed);
    ASSERT_LE(last, committed + 1);
    ASSERT_EQ(store->getInt("pair"), -last) << "a frame was committed in part";
    for (int32_t i = 1; i <= last; ++i)
      ASSERT_EQ(store->getInt(frameKey(i)), i) << "frame " << i << " was lost";
    ASSERT_EQ(store->getInt(frameKey(last + 1)), 0);
    committed = last;
  }
}

}  // namespace
