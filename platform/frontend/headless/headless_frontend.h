#pragma once
// The headless front end: no window and a fixed frame clock, so that every run is the same.
// It plays the game for a number of frames (or until it quits), or runs a scenario file.

#include <utility>

#include "platform/engine/frontend.h"
#include "platform/frontend/headless/play_loop.h"

namespace engine {

class HeadlessFrontEnd : public FrontEnd {
 public:
  explicit HeadlessFrontEnd(PlayOptions options) : options_(std::move(options)) {}
  /// See `play`: the play loop with no devices and nothing drawn.
  int run(Engine& engine) override;

 private:
  PlayOptions options_;
};

}  // namespace engine
