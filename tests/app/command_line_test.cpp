// The command line: what each option sets, and one clear message for each kind of mistake.

#include "app/command_line.h"

#include <gtest/gtest.h>

namespace {

// Parsing yields either the filled options or a single message, and these tests check both
// outcomes without starting the game. The accepting tests go through this helper, which reports an
// unexpected message and falls back to default options so that the test can carry on. The
// rejecting test calls the parser itself and compares whole messages. The file and folder names
// used are plain text to the parser and need not exist.
app::Options parseOk(std::vector<std::string> args) {
  auto parsed = app::parseCommandLine(args);
  // ADD_FAILURE marks the test as failed without leaving the function, so a value is still
  // returned.
  if (auto* mistake = std::get_if<std::string>(&parsed)) ADD_FAILURE() << *mistake;
  return std::get_if<app::Options>(&parsed) ? std::get<app::Options>(parsed) : app::Options{};
}

TEST(CommandLine, ReadsEveryOption) {
  app::Options o = parseOk({"--headless", "--frames", "600", "--scene", "Gameplay", "--frame-time",
                            "0.02", "--data-dir", "/tmp/d", "--scene-dir", "a", "--scene-dir", "b",
                            "--root", "/game", "--log", "game.log"});
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.frames, 600);
  EXPECT_EQ(o.scene, "Gameplay");
  EXPECT_DOUBLE_EQ(o.frameSeconds, 0.02);
  EXPECT_EQ(o.dataDir, "/tmp/d");
  // A repeated --scene-dir adds to the list in the order given, while the other options here hold
  // one value.
  EXPECT_EQ(o.sceneDirs, (std::vector<std::filesystem::path>{"a", "b"}));
  EXPECT_EQ(o.root, "/game");
  EXPECT_EQ(o.logFile, "game.log");
  // An option that was not given must read as unset, even when nearly all the others are present.
  EXPECT_FALSE(o.scenario);
}

TEST(CommandLine, DefaultsAndImpliedHeadless) {
  app::Options plain = parseOk({});
  EXPECT_FALSE(plain.headless);
  EXPECT_DOUBLE_EQ(plain.frameSeconds, 1.0 / 60);
  // Unset is different from 0, which is itself an accepted number of frames.
  EXPECT_FALSE(plain.frames);

  app::Options scenario = parseOk({"--scenario", "t.scenario"});
  // --headless was not passed: a scenario turns it on by itself.
  EXPECT_TRUE(scenario.headless);
  EXPECT_EQ(scenario.scenario, "t.scenario");
}

TEST(CommandLine, MapTakesItsSceneModeLevelAndFile) {
  // The file has no option of its own; it is the bare argument left once --mode and --level have
  // taken their values.
  app::Options o = parseOk({"--map", "Gameplay", "--mode", "lion", "--level", "3", "lion_3.svg"});
  EXPECT_EQ(o.mapScene, "Gameplay");
  EXPECT_EQ(o.mapMode, "lion");
  EXPECT_EQ(o.mapLevel, 3);
  EXPECT_EQ(o.mapFile, "lion_3.svg");
  // Drawing a map needs no window, so it implies headless just as a scenario does.
  EXPECT_TRUE(o.headless);
}

TEST(CommandLine, CheckScenesTakesTheFilesAfterIt) {
  app::Options all = parseOk({"--check-scenes"});
  EXPECT_TRUE(all.checkScenes);
  // An empty list together with the flag means the check was asked for without naming files, which
  // differs from not asking at all.
  EXPECT_TRUE(all.checkFiles.empty());

  // The list of files ends at the next option, so "r" goes to --root and is not taken as a third
  // file.
  app::Options some = parseOk({"--check-scenes", "a.json", "b.json", "--root", "r"});
  EXPECT_EQ(some.checkFiles, (std::vector<std::filesystem::path>{"a.json", "b.json"}));
  EXPECT_EQ(some.root, "r");
}

TEST(CommandLine, MistakesAreOneClearMessage) {
  // The upper limit is the largest 32-bit signed integer. Each row adds the rejected text in
  // quotes, so the message shows what was typed.
  const std::string kFramesRange =
      "--frames takes a whole number of frames from 0 to 2147483647; got ";
  // Both ends matter: 1e-300 is positive yet below the range, and 2 is above it. "nan" needs care
  // because every ordering comparison with it is false, so a test for "too small or too large"
  // alone would let it through.
  const std::string kFrameTimeRange = "--frame-time takes seconds from 0.0001 to 1; got ";
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Compare the second and fourth rows: "--headless" after --frames is seen as the next option, so
  // the value is missing, while "-3" is taken as the value and fails the range. "5x" shows that
  // the whole text must be a number. Later rows cover options that need each other, such as --mode
  // without --map, and options that exclude each other, such as --scenario with --frames.
  const Case cases[] = {
      {{"--frames"}, "--frames needs a value (see --help)"},
      {{"--frames", "--headless"}, "--frames needs a value (see --help)"},
      {{"--frames", "ten"}, kFramesRange + "\"ten\""},
      {{"--frames", "-3"}, kFramesRange + "\"-3\""},
      {{"--frames", "5x"}, kFramesRange + "\"5x\""},
      {{"--frames", "99999999999"}, kFramesRange + "\"99999999999\""},
      {{"--frame-time", "0"}, kFrameTimeRange + "\"0\""},
      {{"--frame-time", "nan"}, kFrameTimeRange + "\"nan\""},
      // A frame so short that the frame count of a wait would not fit.
      {{"--frame-time", "1e-300"}, kFrameTimeRange + "\"1e-300\""},
      {{"--frame-time", "2"}, kFrameTimeRange + "\"2\""},
      {{"--scene", ""}, "--scene needs a value, not an empty text (see --help)"},
      {{"--scenario", ""}, "--scenario needs a value, not an empty text (see --help)"},
      {{"--data-dir", ""}, "--data-dir needs a value, not an empty text (see --help)"},
      {{"--speed", "2"}, "unknown option --speed (see --help)"},
      {{"--map", "Gameplay", "--mode", "horse", "--level", "1"},
       "--map SCENE needs --mode M, --level N and the FILE.svg to write (see --help)"},
      {{"--map", "Gameplay", "--mode", "pony", "--level", "1", "m.svg"},
       "--mode takes one of horse, lion, sheep, cow, deer, dog or farmrun; got \"pony\""},
      {{"--map", "Gameplay", "--mode", "lion", "--level", "0", "m.svg"},
       "--level takes a level number, 1 or more; got \"0\""},
      {{"--mode", "lion"}, "--mode and --level go with --map (see --help)"},
      {{"--map", "Gameplay", "--mode", "lion", "--level", "1", "a.svg", "b.svg"},
       "unexpected argument \"b.svg\" (see --help)"},
      {{"Gameplay"}, "unexpected argument \"Gameplay\" (see --help)"},
      {{"--scenario", "a", "--frames", "2"}, "--scenario and --frames can't be used together"},
      {{"--check-scenes", "--frames", "2"},
       "--check-scenes runs on its own, without --scenario or --frames"},
  };
  for (const Case& c : cases) {
    auto parsed = app::parseCommandLine(c.args);
    auto* mistake = std::get_if<std::string>(&parsed);
    // Fatal, since the checks below read through the pointer. The failure text uses the first
    // argument, so every row needs at least one.
    ASSERT_NE(mistake, nullptr) << c.args.front();
    // The full text is compared, so rewording a message in the parser means changing its row here.
    EXPECT_EQ(*mistake, c.message);
    EXPECT_EQ(mistake->find('\n'), std::string::npos);
  }
}

}  // namespace
