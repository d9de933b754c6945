// Scenario verbs that hold a key down across frames, as a player keeps an arrow key pressed:
//
//   hold Up        goes down in the next frame and stays held
//   wait 2
//   release Up     up from the next frame on

#include <string>

#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"

namespace engine::scenario {
namespace {

std::string checkKey(std::span<const std::string> a) {
  if (keyFromName(a[0])) return "";
  return "unknown key \"" + a[0] +
         "\" (keys: A, D, W, S, Left, Right, Up, Down, Shift, Space, Escape, Enter, P, R, N)";
}

RC_SCENARIO_VERB({
    .name = "hold",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "hold KEY",
    .help = "the key goes down in the next frame and stays held until `release KEY`",
    .check = checkKey,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          Input& input = r.engine().system<Input>();
          Key key = *keyFromName(a[0]);
          if (input.keyHeld(key)) return VerbResult::fail("key " + a[0] + " up, found it held");
          input.pressKey(key);
          return VerbResult::ok();
        },
});

RC_SCENARIO_VERB({
    .name = "release",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "release KEY",
    .help = "lets go of a key held with `hold KEY` (an error if it is not held)",
    .check = checkKey,
    .run =
        [](Runner& r, std::span<const std::string> a) {
          Input& input = r.engine().system<Input>();
          Key key = *keyFromName(a[0]);
          if (!input.keyHeld(key)) return VerbResult::fail("key " + a[0] + " held, found it up");
          input.releaseKey(key);
          return VerbResult::ok();
        },
});

}  // namespace
}  // namespace engine::scenario
