// The file a game recorded with --record goes to: checked before the game starts, any legal
// name, and written as the game grows so that a game cut short still leaves a replay.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/replay/input_recorder.h"
#include "platform/replay/recording_file.h"
#include "tests/support/replay_yard.h"
#include "tests/support/run_binary.h"

namespace fs = std::filesystem;

namespace {

using testsupport::framesOf;
using testsupport::readText;

/// What the recorder's temporaries left in `folder` and below.
std::vector<fs::path> temporaries(const fs::path& folder) {
  std::vector<fs::path> found;
  // With an error code the iterator's constructor doesn't throw on a folder it can't open; the
  // loop then sees no entries and the result is empty.
  std::error_code ec;
  for (const auto& e : fs::recursive_directory_iterator(folder, ec))
    if (e.path().filename().string().starts_with(".rc-record-")) found.push_back(e.path());
  return found;
}

/// A game no window can show: what happens before the window opens is all there is.
std::vector<std::string> noDisplay(const testsupport::TempDir& home) {
  // SDL is held to its x11 driver so that it can't fall back to another one and open a window
  // after all. The data and config folders lie in `home`, which keeps the run away from the user's
  // own settings.
  return {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11",
          "XDG_DATA_HOME=" + (home.path() / "data").string(),
          "XDG_CONFIG_HOME=" + (home.path() / "config").string()};
}

TEST(RecordingFile, ATargetThatCantBeWrittenIsNamedBeforeTheGameStarts) {
  testsupport::TempDir dir;
  fs::create_directory(dir.path() / "folder");
  fs::path fifo = dir.path() / "fifo";
  // Opening a fifo for writing normally blocks until someone reads from it, and nobody does here,
  // so a check that simply opened its target would hang the test.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  struct Case {
    const char* what;
    fs::path target;
  };
  std::vector<Case> cases = {
      {"a folder", dir.path() / "folder"},
      {"a path under a regular file", dir.write("file", "x") / "game.scenario"},
      {"a missing folder", dir.path() / "missing" / "game.scenario"},
      {"a file of the kernel's", "/proc/version"},
      {"not a regular file", fifo},
  };
  // Root writes into a read-only folder all the same.
  fs::path locked = dir.path() / "locked";
  fs::create_directory(locked);
  // Without write permission the folder can still be listed and entered, but no file can be
  // created in it.
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  if (::geteuid() != 0) cases.push_back({"a read-only folder", locked / "game.scenario"});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempDir home;
    auto r = testsupport::runGame({"--root", RC_SOURCE_DIR, "--record", c.target.string()}, {},
                                  noDisplay(home));
    // A target that is refused ends the game with 2, while a missing window ends it with 1, as the
    // next test expects.
    EXPECT_EQ(r.exitCode, 2) << r.err;
    // One line, naming the target, and nothing about a window: the check comes first.
    EXPECT_EQ(r.err.rfind("ranch-courier: --record " + c.target.string() + ": ", 0), 0u) << r.err;
    // The first newline must also be the last character, which makes the output exactly one line.
    // Empty output would slip through, as both sides would then be npos, but the prefix check
    // before this fails on it.
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << r.err;
    EXPECT_EQ(r.err.find("window"), std::string::npos) << r.err;
  }
  // The owner needs write permission back before anything in the folder can be deleted.
  fs::permissions(locked, fs::perms::owner_all);
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST(RecordingFile, AGameThatNeverStartsLeavesNothingBehind) {
  testsupport::TempDir dir;
  testsupport::TempDir home;
  fs::path target = dir.path() / "game.scenario";
  auto r = testsupport::runGame({"--root", RC_SOURCE_DIR, "--record", target.string()}, {},
                                noDisplay(home));
  EXPECT_EQ(r.exitCode, 1) << r.err;
  EXPECT_NE(r.err.find("--record needs a window"), std::string::npos) << r.err;
  // The target itself is fine here, so checking it must not leave even an empty file when the game
  // then fails to start.
  EXPECT_FALSE(fs::exists(target));
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST(RecordingFile, ANameAsLongAsTheFileSystemTakesIsWritten) {
  testsupport::TempDir dir;
  engine::Engine game;
  testsupport::provideYard(game);
  auto& recorder = game.system<engine::InputRecorder>();
  recorder.start("Yard");
  recorder.beforeFrame();
  game.step(1.0 / 60);
  // The suffix has 9 characters, so 241 + 9 gives 250, within the 255 bytes that common Linux file
  // systems allow. Putting the 11 characters of the temporaries' prefix before the full name would
  // make 261, so a temporary's name can't be built that way.
  fs::path file = dir.path() / (std::string(241, 'r') + ".scenario");
  ASSERT_EQ(file.filename().string().size(), 250u);
  EXPECT_EQ(recorder.save(file), "");
  EXPECT_EQ(readText(file), recorder.text());
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

TEST(RecordingFile, TheRecordingIsWrittenAsItGrowsAndWholeAtTheEnd) {
  testsupport::TempDir dir;
  fs::path target = dir.path() / "game.scenario";
  std::string problem;
  std::shared_ptr<engine::RecordingFile> file = engine::RecordingFile::open(target, problem);
  ASSERT_TRUE(file) << problem;
  EXPECT_FALSE(fs::exists(target)) << "nothing is played yet";

  engine::Engine game;
  testsupport::provideYard(game);
  auto& recorder = game.system<engine::InputRecorder>();
  recorder.start("Yard");
  recorder.writeTo(file);
  game.loadScene("Yard");
  const int every = engine::InputRecorder::kFramesPerWrite;
  // The loop runs for two and a half write intervals, so the last half interval has been played
  // but not yet written when it ends.
  for (int frame = 1; frame <= 2 * every + every / 2; ++frame) {
    // Up goes down in the first interval and is let go in the second, so the second write has to
    // carry input that the first one couldn't.
    if (frame == every / 2) game.system<engine::Input>().pressKey(engine::Key::Up);
    if (frame == every + 5) game.system<engine::Input>().releaseKey(engine::Key::Up);
    recorder.beforeFrame();
    game.step(1.0 / 60);
    if (frame == every - 1) {
      EXPECT_FALSE(fs::exists(target)) << "written before its time";
    }
  }
  // Cut short now, the game leaves its last write: whole lines that replay to where it ends.
  std::string cut = readText(target);
  // Only the two full intervals are in the file; the frames after them are still held by the
  // recorder.
  EXPECT_EQ(framesOf(cut), 2 * every) << cut;
  EXPECT_TRUE(cut.ends_with('\n')) << cut;
  EXPECT_NE(cut.find("release Up\n"), std::string::npos) << cut;
  // Starting from -1 makes the check fail if the replay never sets an exit code.
  int code = -1;
  std::string replayed = testsupport::replayInYard(cut, code);
  EXPECT_EQ(code, 0) << replayed;

  // Finishing writes the remaining half interval, after which the file equals the recorder's whole
  // text.
  EXPECT_EQ(recorder.finish(), "");
  EXPECT_EQ(readText(target), recorder.text());
  EXPECT_EQ(framesOf(readText(target)), 2 * every + every / 2);
  EXPECT_TRUE(temporaries(dir.path()).empty());
}

}  // namespace
