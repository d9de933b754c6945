// Names in settings.json's bindings that SDL knows no key or button by: the window's input
// leaves them out and says so, once each, as soon as the game has handed it its report. The
// names are there from the start, before any report is set, as when the player's file has them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/frontend/sdl/sdl_input.h"
#include "platform/frontend/sdl/sdl_window.h"
#include "platform/preferences/player_preferences.h"
#include "tests/storage/temp_dir.h"
#include "tests/window/virtual_display.h"

namespace {

TEST(WindowBindings, UnknownNamesInTheFileAreReportedOnceEachWhenTheReportIsSet) {
  testsupport::VirtualDisplay display;
  std::string why;
  if (!display.start(why)) GTEST_SKIP() << "no virtual display, window tests skipped: " << why;
  display.useInThisProcess();
  auto window = engine::SdlWindow::open({.width = 200, .height = 150, .vsync = false}, why);
  ASSERT_TRUE(window) << why;

  storage_test::TempDir dir;
  const std::filesystem::path file = dir / "settings.json";
  std::ofstream(file) << R"({"bindings": {"run": {"keys": ["Left Shoe", "Right Shift"],
                                                   "gamepad": "bigbutton"}}})";
  engine::Engine eng;
  auto& prefs = eng.system<engine::PlayerPreferences>();
  prefs.load(file);

  engine::SdlInput input(eng, *window, engine::PauseButtons{});
  std::vector<std::string> reports;
  input.setReport([&](const std::string& line) { reports.push_back(line); });
  // A later change that keeps the bad names says nothing new.
  prefs.change([](engine::Preferences& p) { p.vsync = !p.vsync; });
  input.setReport([&](const std::string& line) { reports.push_back(line); });

  const std::string where = "settings file " + file.string() + ": \"bindings\".\"run\": ";
  EXPECT_EQ(reports, (std::vector<std::string>{
                         where + "no key is named \"Left Shoe\"; left out",
                         where + "no gamepad button is named \"bigbutton\"; left out",
                     }));
}

}  // namespace
