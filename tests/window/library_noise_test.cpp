// Without a display or a sound card the game says so in its own one line: the libraries
// under SDL print nothing of their own on the terminal.

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/frontend/sdl/audio_out.h"
#include "tests/storage/temp_dir.h"
#include "tests/support/run_binary.h"

namespace {

TEST(LibraryNoise, WithoutADisplayStderrIsTheGamesOwnLine) {
  testsupport::TempDir dir;
  testsupport::ProcessResult r = testsupport::runGame(
      {"--screenshot", (dir.path() / "shot.png").string(), "--data-dir", dir.path().string()}, {},
      {"DISPLAY", "WAYLAND_DISPLAY", "XDG_RUNTIME_DIR"});
  EXPECT_EQ(r.exitCode, 1);
  // Which driver SDL tried last words the reason; the line is the game's either way.
  const std::string line = "ranch-courier: --screenshot needs a window: no display";
  EXPECT_EQ(r.err.rfind(line, 0), 0u) << r.err;
  EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
}

TEST(LibraryNoise, WithoutASoundCardAlsaSaysNothingOfItsOwn) {
  storage_test::TempDir dir;
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  setenv("ALSA_CONFIG_PATH", (dir / "missing.conf").c_str(), 1);
  setenv("AUDIODEV", "hw:97,0", 1);
  // What the libraries write goes where stderr points: a file, read back below.
  const std::string captured = (dir / "stderr").string();
  fflush(stderr);
  int saved = dup(2);
  ASSERT_TRUE(freopen(captured.c_str(), "w", stderr));
  std::string problem;
  auto out = engine::AudioOut::open(dir.path(), nullptr, problem);
  fflush(stderr);
  dup2(saved, 2);
  close(saved);
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("ALSA_CONFIG_PATH");
  unsetenv("AUDIODEV");
  EXPECT_EQ(out, nullptr);
  EXPECT_EQ(problem.rfind("no audio device (", 0), 0u) << problem;
  EXPECT_EQ(storage_test::readBytes(dir / "stderr"), "");
}

}  // namespace
