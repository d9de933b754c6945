// The game in its window, on a private Xvfb display with Mesa's software renderer: each
// screen of screens.txt matches its committed reference picture within a tolerance, and a
// scenario played in the window tells the same story as headless.
//
// After a deliberate change of look, render the references anew with
// scripts/refresh-screenshots.sh and look at them before committing.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_binary.h"
#include "tests/window/virtual_display.h"

namespace fs = std::filesystem;

namespace {

using testsupport::runGame;
using testsupport::VirtualDisplay;

const fs::path kSource = RC_SOURCE_DIR;
const fs::path kShots = RC_WINDOW_SHOTS;

// Software rendering differs a little between Mesa versions (edges, rounding): a pixel counts
// as different only past this distance on some channel, and a screen may have this share of
// such pixels.
constexpr int kChannelTolerance = 48;
constexpr double kDifferentShare = 0.01;

struct Screen {
  std::string name;
  std::vector<std::string> args;
};

void PrintTo(const Screen& s, std::ostream* os) {
  *os << s.name;
}

std::vector<Screen> readScreens() {
  std::vector<Screen> screens;
  std::ifstream in(kSource / "tests/window/screens.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Screen s;
    words >> s.name;
    for (std::string w; words >> w;)
      s.args.push_back(w);
    screens.push_back(std::move(s));
  }
  return screens;
}

struct Picture {
  int width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

std::optional<Picture> load(const fs::path& file) {
  Picture p;
  int channels = 0;
  unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
  if (!data) return std::nullopt;
  p.rgb.assign(data, data + static_cast<size_t>(p.width) * p.height * 3);
  stbi_image_free(data);
  return p;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    display_ = std::make_unique<VirtualDisplay>();
    if (!display_->start(why)) GTEST_SKIP() << "no virtual display, window tests skipped: " << why;
    fs::create_directories(kShots);
  }
  testsupport::ProcessResult play(std::vector<std::string> args) {
    std::vector<std::string> env = display_->environment();
    // Under the sanitizers, the software GL driver is unloaded before the leak check runs, so
    // its allocations cannot be told from ours; addresses are still checked.
    env.push_back("ASAN_OPTIONS=detect_leaks=0");
    // A fresh player's settings and progress, whatever this machine's own player has stored.
    env.push_back("XDG_DATA_HOME=" + (userData_.path() / "data").string());
    env.push_back("XDG_CONFIG_HOME=" + (userData_.path() / "config").string());
    return runGame(args, kSource, env);
  }
  std::unique_ptr<VirtualDisplay> display_;
  testsupport::TempDir userData_;
};

class Screens : public WindowTest, public ::testing::WithParamInterface<Screen> {};

TEST_P(Screens, MatchTheirReferencePictures) {
  const Screen& screen = GetParam();
  fs::path shot = kShots / (screen.name + ".png");
  fs::remove(shot);
  std::vector<std::string> args{"--screenshot", shot.string()};
  args.insert(args.end(), screen.args.begin(), screen.args.end());
  auto run = play(args);
  ASSERT_EQ(run.exitCode, 0) << run.err;

  fs::path referenceFile = kSource / "tests/window/references" / (screen.name + ".png");
  auto reference = load(referenceFile);
  ASSERT_TRUE(reference) << referenceFile << " is missing: run scripts/refresh-screenshots.sh";
  auto actual = load(shot);
  ASSERT_TRUE(actual) << shot << " was not written";
  ASSERT_EQ(actual->width, reference->width);
  ASSERT_EQ(actual->height, reference->height);

  // A picture of the differences, for a person to look at when this fails.
  Picture diff = *actual;
  size_t different = 0;
  for (size_t i = 0; i < actual->rgb.size(); i += 3) {
    int worst = 0;
    for (size_t c = 0; c < 3; ++c)
      worst = std::max(worst, std::abs(actual->rgb[i + c] - reference->rgb[i + c]));
    bool off = worst > kChannelTolerance;
    different += off ? 1 : 0;
    diff.rgb[i] = off ? 255 : diff.rgb[i] / 4;
    diff.rgb[i + 1] = off ? 0 : diff.rgb[i + 1] / 4;
    diff.rgb[i + 2] = off ? 0 : diff.rgb[i + 2] / 4;
  }
  double share = static_cast<double>(different) / (actual->rgb.size() / 3);
  if (share > kDifferentShare) {
    fs::path diffFile = kShots / (screen.name + ".diff.png");
    stbi_write_png(diffFile.c_str(), diff.width, diff.height, 3, diff.rgb.data(), diff.width * 3);
    ADD_FAILURE() << screen.name << ": " << share * 100 << "% of the pixels differ from "
                  << referenceFile << "; see " << shot << " and " << diffFile;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Screens, ::testing::ValuesIn(readScreens()),
                         [](const auto& param) { return param.param.name; });

TEST_F(WindowTest, AScenarioInTheWindowTellsTheSameStoryAsHeadless) {
  struct Case {
    const char* scenario;
    const char* sceneDir;
  };
  const Case cases[] = {
      {"tests/progress/pause_resume_restart_home.scenario", "tests/progress/scenes"},
      {"tests/truck/finish.scenario", "tests/truck/scenes"},
      {"tests/characters/walkers.scenario", "tests/characters/scenes"},
      // A restart makes a new game, which the window goes on drawing.
      {"tests/headless/restart.scenario", "tests/headless/scenes"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--root",   kSource.string(), "--scenario",
                                  c.scenario, "--scene-dir",    c.sceneDir};
    auto headless = play(args);
    ASSERT_EQ(headless.exitCode, 0) << c.scenario << "\n" << headless.out << headless.err;
    args.insert(args.begin(), {"--screenshot", (kShots / "scenario.png").string()});
    auto windowed = play(args);
    EXPECT_EQ(windowed.exitCode, 0) << c.scenario << "\n" << windowed.err;
    EXPECT_EQ(windowed.out, headless.out) << c.scenario;
    EXPECT_GT(headless.out.size(), 0u);
  }
}

TEST_F(WindowTest, AScreenshotThatCannotBeWrittenIsOneLineAndExit1) {
  auto run = play({"--screenshot", "/nonexistent-folder/shot.png", "--frames", "1"});
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  EXPECT_NE(run.err.find("/nonexistent-folder/shot.png: cannot be written"), std::string::npos)
      << run.err;
}

TEST(NoDisplay, TheGameSaysSoInOneLineAndPlaysHeadless) {
  const std::vector<std::string> noDisplay{"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER=x11"};
  // A game folder of one empty scene; with a playthrough, the autopilot's level is played.
  testsupport::TempDir withPlaythrough;
  withPlaythrough.write("scenes/build.json", R"({"scenes": ["Empty"]})");
  withPlaythrough.write("scenes/Empty.json", R"({"objects": []})");
  withPlaythrough.write("config/game.json", R"({"packageIdentifier": "org.example.ranchcourier"})");
  withPlaythrough.write("tests/playthrough/horse_1.scenario",
                        "load Empty\nframes 1\nload Empty\nframes 1\n");
  struct Case {
    const char* what;
    fs::path root;
    const char* out;
  };
  const Case cases[] = {
      {"a few seconds of the first screen", kSource / "tests/window/root", "scene Showcase\n"},
      {"the playthrough", withPlaythrough.path(), "scene Empty\nscene Empty\n"},
  };
  for (const Case& c : cases) {
    testsupport::TempDir data;
    auto play = runGame({"--root", c.root.string(), "--data-dir", data.path().string()}, kSource,
                        noDisplay);
    EXPECT_EQ(play.exitCode, 0) << c.what << ": " << play.err;
    EXPECT_EQ(std::count(play.err.begin(), play.err.end(), '\n'), 1) << c.what << ": " << play.err;
    EXPECT_NE(play.err.find("playing headless"), std::string::npos) << play.err;
    EXPECT_EQ(play.out, c.out) << c.what;
  }

  auto shot =
      runGame({"--root", kSource.string(), "--screenshot", "/tmp/never.png"}, kSource, noDisplay);
  EXPECT_EQ(shot.exitCode, 1);
  EXPECT_NE(shot.err.find("--screenshot needs a window"), std::string::npos) << shot.err;
}

// With no driver named, SDL may fall back on one that draws nowhere; the game must not take
// that for a display (it would play on unseen, looking hung). A screenshot shows which it
// took at once: it needs a window, and fails without one.
TEST(NoDisplay, NoDriverNamedIsNoDisplayEither) {
  testsupport::TempDir out;
  auto shot = runGame({"--root", (kSource / "tests/window/root").string(), "--screenshot",
                       (out.path() / "shot.png").string()},
                      kSource, {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"});
  EXPECT_EQ(shot.exitCode, 1) << shot.err;
  EXPECT_NE(shot.err.find("--screenshot needs a window: no display"), std::string::npos)
      << shot.err;
  EXPECT_FALSE(fs::exists(out.path() / "shot.png"));
}

}  // namespace
