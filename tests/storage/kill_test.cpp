// A game killed at any moment leaves a store that opens, is intact, and holds every frame it
// committed.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include "platform/storage/sqlite_settings.h"
#include "tests/storage/frame_writer.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::SqliteSettings;
using storage_test::frameKey;
using storage_test::integrityCheck;
using storage_test::writeFramesUntilKilled;

TEST(SqliteSettingsKill, KilledWriterLosesAtMostTheFrameInFlight) {
  storage_test::TempDir dir;
  const auto file = dir / "settings.db";
  int32_t committed = 0;  // the last frame any writer reported

  // Several kills at different points of the stream, each writer going on from the last.
  const int killAfter[] = {1, 37, 5, 120, 64};
  for (int round = 0; round < 5; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const int32_t first = committed + 1;
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      writeFramesUntilKilled(file, first, fds[1]);
    }
    close(fds[1]);

    int32_t k = 0;
    int reports = 0;
    while (reports < killAfter[round] && read(fds[0], &k, sizeof k) == sizeof k) {
      committed = k;
      ++reports;
    }
    ASSERT_EQ(reports, killAfter[round]) << "writer ended early in round " << round;
    // A little more runs while the kill is on its way: land it somewhere inside a commit.
    usleep(static_cast<useconds_t>(300 * round));
    ASSERT_EQ(kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer exited by itself with status " << status;
    // Frames reported after the ones read above were committed as well.
    while (read(fds[0], &k, sizeof k) == sizeof k)
      committed = k;
    close(fds[0]);

    ASSERT_EQ(integrityCheck(file), "ok") << "round " << round;
    std::string error;
    auto store = SqliteSettings::open(file, error);
    ASSERT_NE(store, nullptr) << error;
    const int32_t last = store->getInt("frame");
    // The frame being written when the kill came may or may not be in; nothing more.
    EXPECT_GE(last, committed) << "round " << round;
    EXPECT_LE(last, committed + 1) << "round " << round;
    EXPECT_EQ(store->getInt("pair"), -last) << "a frame was committed in part";
    for (int32_t i = 1; i <= last; ++i)
      ASSERT_EQ(store->getInt(frameKey(i)), i) << "frame " << i << " was lost";
    EXPECT_EQ(store->getInt(frameKey(last + 1)), 0);
    committed = last;
  }
}

}  // namespace
