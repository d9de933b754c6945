// One window game a data folder: the lock is taken once, a second taker is told which process
// holds it, and the lock goes with its holder however that ends.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/storage/data_folder_lock.h"
#include "tests/storage/temp_dir.h"

namespace {

using engine::DataFolderLock;

TEST(DataFolderLock, ASecondCopyIsToldWhoHoldsTheFolderUntilThatCopyIsGone) {
  storage_test::TempDir dir;
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    std::string problem;
    DataFolderLock lock = DataFolderLock::take(dir.path() / "data", problem);
    const char held = lock.held() ? 'y' : 'n';
    (void)!write(ready[1], &held, 1);
    pause();  // killed by the test
    _exit(0);
  }
  char held = 0;
  ASSERT_EQ(read(ready[0], &held, 1), 1);
  ASSERT_EQ(held, 'y') << "the first copy takes the lock";

  std::string problem;
  DataFolderLock second = DataFolderLock::take(dir.path() / "data", problem);
  EXPECT_FALSE(second.held());
  EXPECT_NE(problem.find("(process " + std::to_string(holder) + ")"), std::string::npos) << problem;
  EXPECT_NE(problem.find((dir.path() / "data").string()), std::string::npos) << problem;

  // Killed, not closed: the kernel lets the lock go with it.
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  problem.clear();
  DataFolderLock after = DataFolderLock::take(dir.path() / "data", problem);
  EXPECT_TRUE(after.held()) << problem;
  close(ready[0]);
  close(ready[1]);
}

TEST(DataFolderLock, AFolderThatCannotHoldTheLockFileIsSaid) {
  storage_test::TempDir dir;
  storage_test::writeBytes(dir.path() / "a-file", "");
  std::string problem;
  DataFolderLock lock = DataFolderLock::take(dir.path() / "a-file", problem);
  EXPECT_FALSE(lock.held());
  EXPECT_NE(problem.find("cannot open " + (dir.path() / "a-file" / "window.lock").string()),
            std::string::npos)
      << problem;
}

}  // namespace
