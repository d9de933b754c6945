// The window's options on the command line: size, fullscreen and screenshots.

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

// The parser's result is a variant that holds either the filled-in Options or one message as a
// string, so each case first checks which of the two it got and only then reads it.
TEST(WindowOptions, SizeFullscreenAndScreenshotAreRead) {
  auto parsed = app::parseCommandLine({"--width", "800", "--height", "600", "--fullscreen",
                                       "--screenshot", "shot.png", "--frames", "30"});
  auto* o = std::get_if<app::Options>(&parsed);
  // The streamed text is evaluated only when the assertion fails, which is when the variant does
  // hold a string. On success the same std::get would throw.
  ASSERT_NE(o, nullptr) << std::get<std::string>(parsed);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  EXPECT_EQ(o->fullscreen, true);
  EXPECT_EQ(o->screenshot, "shot.png");
  EXPECT_EQ(o->frames, 30);
  EXPECT_FALSE(o->headless) << "frames for a screenshot are played in the window";

  // A scenario given together with a screenshot still leaves headless off, as frames did above.
  auto windowed = app::parseCommandLine({"--windowed", "--screenshot", "s.png", "--scenario", "t"});
  ASSERT_TRUE(std::holds_alternative<app::Options>(windowed));
  EXPECT_EQ(std::get<app::Options>(windowed).fullscreen, false);
  EXPECT_FALSE(std::get<app::Options>(windowed).headless);

  auto recorded = app::parseCommandLine({"--record", "game.scenario", "--scene", "MainMenu"});
  ASSERT_TRUE(std::holds_alternative<app::Options>(recorded));
  EXPECT_EQ(std::get<app::Options>(recorded).record, "game.scenario");
  EXPECT_FALSE(std::get<app::Options>(recorded).headless);

  auto plain = app::parseCommandLine({});
  // No check comes first here: if an empty command line gave a message, std::get would throw and
  // GoogleTest would report that as the failure.
  EXPECT_FALSE(std::get<app::Options>(plain).fullscreen) << "windowed unless asked";
}

TEST(WindowOptions, MistakesAreOneClearMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The messages are compared whole, so a change of wording in the parser must be repeated here.
  // "10" is a number below 64 and "wide" is no number at all, yet both get the same sentence with
  // the given text quoted.
  const Case cases[] = {
      {{"--width", "10"}, "--width takes a whole number of points from 64 to 16384; got \"10\""},
      {{"--height", "wide"},
       "--height takes a whole number of points from 64 to 16384; got \"wide\""},
      {{"--width"}, "--width needs a value (see --help)"},
      {{"--screenshot"}, "--screenshot needs a value (see --help)"},
      {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed can't be used together"},
      {{"--screenshot", "s.png", "--headless"},
       "--screenshot renders in the window; it can't be used with --headless"},
      {{"--record"}, "--record needs a value (see --help)"},
  };
  // A recording is of a game played by a person in the window.
  const std::string recordAlone =
      "--record records a game played in the window; it can't be used with --headless, "
      "--scenario, --frames, --screenshot or --check-scenes";
  // Each row holds just the option that clashes. The loop variable is a copy, so it can be
  // extended in place.
  for (std::vector<std::string> other :
       std::vector<std::vector<std::string>>{{"--headless"},
                                             {"--scenario", "s"},
                                             {"--frames", "5"},
                                             {"--screenshot", "s.png"},
                                             {"--check-scenes"}}) {
    // The two words go in front, which puts the clashing option at index 2: {"--frames", "5"}
    // becomes --record, game.scenario, --frames, 5. The failure messages below rely on that index.
    other.insert(other.begin(), {"--record", "game.scenario"});
    auto parsed = app::parseCommandLine(other);
    auto* mistake = std::get_if<std::string>(&parsed);
    ASSERT_NE(mistake, nullptr) << other[2];
    EXPECT_EQ(*mistake, recordAlone) << other[2];
  }
  for (const Case& c : cases) {
    auto parsed = app::parseCommandLine(c.args);
    auto* mistake = std::get_if<std::string>(&parsed);
    // ASSERT leaves the whole test, so the null pointer is not read below, and the rows after a
    // failing one are not tried.
    ASSERT_NE(mistake, nullptr) << c.args.front();
    EXPECT_EQ(*mistake, c.message);
  }
}

}  // namespace
