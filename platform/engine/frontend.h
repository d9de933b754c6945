#pragma once
// A front end owns the game loop: its clock, its devices (window, keyboard, sound) and when
// the game ends. The engine steps one frame when told; which front end tells it is the
// program's choice (`app/main.cpp`): the window for a player, headless for tests, scenarios
// and benchmarks.

namespace engine {

class Engine;

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;
  /// Runs the game on `engine`, set up with its stores and scenes, until it ends; returns
  /// the program's exit code.
  virtual int run(Engine& engine) = 0;
};

}  // namespace engine
