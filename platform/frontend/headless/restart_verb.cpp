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
    .help = "ends the game as a quit does (saving its settings), then starts it again on the "
            "same data with its first scene",
    .check = {},
    .run =
        [](Runner& r, std::span<const std::string>) {
          std::string problem = r.restart();
          return problem.empty() ? VerbResult::ok() : VerbResult::fail(problem);
        },
});

}  // namespace
}  // namespace engine::scenario
