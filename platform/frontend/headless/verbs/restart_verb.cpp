// The scenario verb that quits the game and starts it again on the same data, so that what
// survives a restart (stored progress, the analytics file) can be checked in one scenario:
//
//   set HUnlockLevels 3
//   restart
//   expect setting HUnlockLevels 3

#include "platform/frontend/headless/scenario.h"

namespace engine::scenario {
namespace {

RC_SCENARIO_VERB({
    .name = "restart",
    .minArgs = 0,
    .maxArgs = 0,
    .usage = "restart",
    .help = "ends the game as a quit does, with the exit-time save of the settings (a save that "
            "fails is a FAIL), then starts a new game on the same data with the first scene (or "
            "`--scene`); without `--data-dir` the in-memory settings stand in for the file, so "
            "they survive it too. Events are counted over the whole scenario",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string>) {
          std::string problem = r.restart();
          return problem.empty() ? VerbResult::ok() : VerbResult::fail(problem);
        },
});

}  // namespace
}  // namespace engine::scenario
