// Scenario verbs that play the player's part on the input devices:
//
//   axis Vertical 1      hold an axis from the Script source until changed ("axis Vertical 0")
//   key A                the key goes down in the next frame and is released after it

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "platform/frontend/headless/scenario.h"
#include "platform/input/input.h"

namespace engine {

namespace {

std::optional<float> parseAxisValue(const std::string& text) {
  float value = 0;
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

// The axes the game reads; a scenario holding any other would test nothing.
constexpr std::string_view kAxisNames[] = {"Vertical", "Horizontal", "run"};

bool isKnownAxis(std::string_view name) {
  for (std::string_view known : kAxisNames)
    if (name == known) return true;
  return false;
}

std::string axisList() {
  std::string list;
  for (std::string_view known : kAxisNames)
    list += (list.empty() ? "" : ", ") + std::string(known);
  return list;
}

const char* kKeyNames = "A, D, W, S, Left, Right, Up, Down, Shift, Space, Escape, Enter, P, R, N";

}  // namespace

RC_SCENARIO_VERB({
    .name = "axis",
    .minArgs = 2,
    .maxArgs = 2,
    .usage = "axis NAME VALUE",
    .help = "holds the input axis (\"Vertical\", \"Horizontal\", \"run\") at VALUE (-1 to 1) until "
            "changed",
    .check = [](std::span<const std::string> args) -> std::string {
      if (args[0].empty()) return "the axis needs a name";
      if (!isKnownAxis(args[0]))
        return "unknown axis \"" + args[0] + "\" (axes: " + axisList() + ")";
      std::optional<float> v = parseAxisValue(args[1]);
      if (!v) return "axis value \"" + args[1] + "\" is not a number";
      if (*v < -1 || *v > 1) return "axis value " + args[1] + " is outside -1 to 1";
      return "";
    },
    .run = [](scenario::Runner& runner, std::span<const std::string> args) -> scenario::VerbResult {
      runner.engine().system<Input>().setAxis(InputSource::Script, args[0],
                                              *parseAxisValue(args[1]));
      return scenario::VerbResult::ok();
    },
});

RC_SCENARIO_VERB({
    .name = "key",
    .minArgs = 1,
    .maxArgs = 1,
    .usage = "key KEY",
    .help = "the key (A, D, ...) goes down in the next frame and up after it",
    .check = [](std::span<const std::string> args) -> std::string {
      if (!keyFromName(args[0]))
        return "unknown key \"" + args[0] + "\" (keys: " + std::string(kKeyNames) + ")";
      return "";
    },
    .run = [](scenario::Runner& runner, std::span<const std::string> args) -> scenario::VerbResult {
      Key key = *keyFromName(args[0]);
      Input& input = runner.engine().system<Input>();
      // Down for exactly one frame: pressed before it, released once it is over, so a held
      // key never carries into the frames after.
      input.pressKey(key);
      runner.frames(1);
      input.releaseKey(key);
      return scenario::VerbResult::ok();
    },
});

}  // namespace engine
