// The window's options on the command line: size, fullscreen and screenshots.

#include <gtest/gtest.h>

#include "app/command_line.h"

namespace {

TEST(WindowOptions, SizeFullscreenAndScreenshotAreRead) {
  auto parsed = app::parseCommandLine({"--width", "800", "--height", "600", "--fullscreen",
                                       "--screenshot", "shot.png", "--frames", "30"});
  auto* o = std::get_if<app::Options>(&parsed);
  ASSERT_NE(o, nullptr) << std::get<std::string>(parsed);
  EXPECT_EQ(o->width, 800);
  EXPECT_EQ(o->height, 600);
  EXPECT_EQ(o->fullscreen, true);
  EXPECT_EQ(o->screenshot, "shot.png");
  EXPECT_EQ(o->frames, 30);
  EXPECT_FALSE(o->headless) << "frames for a screenshot are played in the window";

  auto windowed = app::parseCommandLine({"--windowed", "--screenshot", "s.png", "--scenario", "t"});
  ASSERT_TRUE(std::holds_alternative<app::Options>(windowed));
  EXPECT_EQ(std::get<app::Options>(windowed).fullscreen, false);
  EXPECT_FALSE(std::get<app::Options>(windowed).headless);

  auto plain = app::parseCommandLine({});
  EXPECT_FALSE(std::get<app::Options>(plain).fullscreen) << "windowed unless asked";
}

TEST(WindowOptions, MistakesAreOneClearMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--width", "10"}, "--width takes a whole number of points from 64 to 16384; got \"10\""},
      {{"--height", "wide"},
       "--height takes a whole number of points from 64 to 16384; got \"wide\""},
      {{"--width"}, "--width needs a value (see --help)"},
      {{"--screenshot"}, "--screenshot needs a value (see --help)"},
      {{"--fullscreen", "--windowed"}, "--fullscreen and --windowed can't be used together"},
      {{"--screenshot", "s.png", "--headless"},
       "--screenshot renders in the window; it can't be used with --headless"},
  };
  for (const Case& c : cases) {
    auto parsed = app::parseCommandLine(c.args);
    auto* mistake = std::get_if<std::string>(&parsed);
    ASSERT_NE(mistake, nullptr) << c.args.front();
    EXPECT_EQ(*mistake, c.message);
  }
}

}  // namespace
