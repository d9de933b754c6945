// Progress survives a restart of the game: one process stores a key, the next one reads it.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/storage/temp_dir.h"

extern char** environ;

namespace {

using storage_test::readBytes;
using storage_test::TempDir;
using storage_test::writeBytes;

struct GameRun {
  int exitCode = -1;
  std::string output;  // stdout and stderr together
};

/// Runs the game headless on one scenario; no shell is involved.
GameRun runGame(const std::filesystem::path& scenario, const std::filesystem::path& dataDir,
                const std::filesystem::path& outputFile) {
  std::vector<std::string> args = {RC_BINARY,    "--root", RC_SOURCE_DIR, "--headless",
                                   "--scenario", scenario, "--data-dir",  dataDir};
  std::vector<char*> argv;
  for (std::string& a : args)
    argv.push_back(a.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                   0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  GameRun run;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, RC_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) {
    run.output = "cannot start " + std::string(RC_BINARY);
    return run;
  }
  int status = 0;
  waitpid(pid, &status, 0);
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.output = readBytes(outputFile);
  return run;
}

TEST(StorageRestart, SettingWrittenByOneRunIsReadByTheNext) {
  TempDir dir;
  const auto data = dir / "data";
  const auto log = dir / "output.txt";
  writeBytes(dir / "write.scenario", "set HLevel 3\n");  // no frame runs after the write
  writeBytes(dir / "read.scenario", "expect setting HLevel 3\n");
  writeBytes(dir / "misread.scenario", "expect setting HLevel 4\n");

  GameRun first = runGame(dir / "write.scenario", data, log);
  ASSERT_EQ(first.exitCode, 0) << first.output;
  EXPECT_TRUE(std::filesystem::is_regular_file(data / "settings.db")) << first.output;

  GameRun second = runGame(dir / "read.scenario", data, log);
  EXPECT_EQ(second.exitCode, 0) << second.output;
  // The reading run really compares: a wrong value fails it.
  GameRun wrong = runGame(dir / "misread.scenario", data, log);
  EXPECT_EQ(wrong.exitCode, 1) << wrong.output;

  // Another data folder starts from nothing.
  writeBytes(dir / "fresh.scenario", "expect setting HLevel 0\n");
  GameRun fresh = runGame(dir / "fresh.scenario", dir / "other-data", log);
  EXPECT_EQ(fresh.exitCode, 0) << fresh.output;
}

TEST(StorageRestart, ForeignSettingsFileIsReportedAndLeftAsItIs) {
  TempDir dir;
  const auto data = dir / "data";
  std::filesystem::create_directories(data);
  writeBytes(data / "settings.db", "not a database, but somebody's notes\n");
  writeBytes(dir / "write.scenario", "set HLevel 3\n");  // no frame runs after the write

  GameRun run = runGame(dir / "write.scenario", data, dir / "output.txt");
  EXPECT_NE(run.output.find((data / "settings.db").string()), std::string::npos) << run.output;
  EXPECT_EQ(readBytes(data / "settings.db"), "not a database, but somebody's notes\n");
}

}  // namespace
