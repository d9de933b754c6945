#pragma once
// The fixture of the mission tests: the game's own "Gameplay" scene, a level of it started as
// the menus do, and the look-ups the tests read it with.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "tests/support/gameplay_level.h"

namespace mission_test {

class GameplayScene : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60;

  void SetUp() override { test_support::useGameScenes(engine); }

  /// Starts the level and runs its set-up.
  void play(const char* flag, const char* levelKey, int32_t level) {
    test_support::loadLevel(engine, flag, levelKey, level);
    frames(3);
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i)
      engine.step(kFrame);
  }
  void seconds(double s) { frames(static_cast<int>(s / kFrame + 0.5)); }
  engine::GameObject* at(const std::string& path) {
    engine::GameObject* o = engine.scene().findPath(path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool active(const std::string& path) {
    engine::GameObject* o = at(path);
    return o && o->activeInHierarchy();
  }
  template <class T>
  T& component(const std::string& path) {
    engine::GameObject* o = at(path);
    T* c = o ? o->getComponent<T>() : nullptr;
    if (!c) throw std::runtime_error("no component at " + path);
    return *c;
  }
  int errorsNaming(const std::string& text) const {
    auto errors = log.errors();
    return static_cast<int>(std::count_if(errors.begin(), errors.end(), [&](auto& line) {
      return line.find(text) != std::string::npos;
    }));
  }

  engine::Engine engine;
  engine::LogCapture log{engine.log()};
};

}  // namespace mission_test
