/*
 * Turns the argument list into an Options value or a one-line message about the first mistake met.
 * One pass reads the arguments from left to right, trying the window options first and then the
 * others; checks between options wait until the pass is over, so the order of the options on the
 * line does not matter to them. The same last stage also switches on headless running where
 * another option implies it. checkFolders is a separate step on the finished options, as it is the
 * one that looks at the disk.
 */
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <system_error>

#include "app/level_map.h"
#include "platform/frontend/headless/frame_limits.h"
#include "progress/animal_modes.h"

namespace app {
namespace {

template <class T>
std::optional<T> parseNumber(const std::string& text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The number must fill the whole text: for "12x" the parse stops at the x, end is not the end of
  // the text, and the result is nullopt. An empty text, a leading space or plus sign, and a value
  // too large for T fail as well.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::string usageText() {
  // The defaults and ranges below are plain text, not built from Options or from the checks, so a
  // change to one of those has to be repeated here by hand.
  return "usage: ranch-courier [options]\n"
         "\n"
         "  --headless            run without a window (fixed frame clock)\n"
         "  --frames N            headless: run N frames, then exit\n"
         "  --scene NAME          start with this scene (default: the first of the build)\n"
         "  --frame-time S        headless: seconds of one frame, 0.0001 to 1 (default 1/60)\n"
         "  --scenario FILE       headless: run a scenario file; exit 0 passed, 1 failed,\n"
         "                        2 malformed\n"
         "  --data-dir DIR        where settings and analytics are kept (default\n"
         "                        $XDG_DATA_HOME/ranch-courier); scenarios without it keep\n"
         "                        everything in memory\n"
         "  --scene-dir DIR       also look for scenes by name in DIR (may repeat)\n"
         "  --root DIR            the game's folder, holding scenes/, assets/, config/\n"
         "  --log FILE            also append the debug log to FILE\n"
         "  --map SCENE --mode M --level N FILE.svg\n"
         "                        draw a top-down map of the level (M: horse, lion, sheep,\n"
         "                        cow, deer, dog or farmrun) into FILE.svg, as level\n"
         "                        selection starts it\n"
         "  --check-scenes [FILE...]\n"
         "                        validate every scene of the build (or the files named);\n"
         "                        exit 0 when all are valid, 1 otherwise\n"
         "  --fullscreen          open the window fullscreen (F11 switches)\n"
         "  --windowed            open the window as a window (the default)\n"
         "  --width W, --height H window size (default 1280 x 720)\n"
         "  --screenshot FILE     render in the window, write the last frame as a PNG and\n"
         "                        exit; after --frames N (default 1) or --scenario FILE\n"
         "  --record FILE         write the game played in the window to FILE as a\n"
         "                        scenario, which --headless --scenario FILE replays\n"
         "  --help                show this text\n"
         "  --version             show the version\n";
}

namespace {

/// The window's options; "" when `arg` is none of them, else the mistake or "ok".
std::string parseWindowOption(const std::string& arg,
                              const std::function<std::string(std::string&)>& value, Options& o) {
  std::string text, problem;
  if (arg == "--fullscreen" || arg == "--windowed") {
    bool wanted = arg == "--fullscreen";
    // Repeating the same flag is accepted; the clash is reported only when the earlier choice
    // differs from this one.
    if (o.fullscreen && *o.fullscreen != wanted)
      return "--fullscreen and --windowed can't be used together";
    o.fullscreen = wanted;
  } else if (arg == "--width" || arg == "--height") {
    if (!(problem = value(text)).empty()) return problem;
    auto n = parseNumber<int>(text);
    // The test for nullopt comes first, so the range is compared only on a parsed number. Both
    // ends are allowed: 64 and 16384 pass, 63 and 16385 do not.
    if (!n || *n < 64 || *n > 16384)
      return arg + " takes a whole number of points from 64 to 16384; got \"" + text + "\"";
    (arg == "--width" ? o.width : o.height) = *n;
  } else if (arg == "--screenshot") {
    if (!(problem = value(text)).empty()) return problem;
    o.screenshot = text;
  } else if (arg == "--record") {
    if (!(problem = value(text)).empty()) return problem;
    o.record = text;
  } else {
    // Tells the caller to go on and try its own options, while "ok" means that the argument, and
    // its value if it takes one, has been used up.
    return "";
  }
  return "ok";
}

}  // namespace

std::variant<Options, std::string> parseCommandLine(const std::vector<std::string>& args) {
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Takes the next argument as the option's value and moves i onto it, so the loop does not read
    // it again as an option. A next argument starting with "--" counts as a missing value: in
    // "--scene --headless" it is --scene that is reported. A single dash passes, so "--frames -5"
    // reaches the range check with "-5". As arg is bound before i moves, later messages still name
    // the option.
    auto value = [&](std::string& out) -> std::string {
      if (i + 1 >= args.size() || args[i + 1].starts_with("--"))
        return arg + " needs a value (see --help)";
      out = args[++i];
      if (out.empty()) return arg + " needs a value, not an empty text (see --help)";
      return "";
    };
    std::string text;
    std::string problem;
    if (std::string window = parseWindowOption(arg, value, o); !window.empty()) {
      if (window != "ok") return window;
    } else if (arg == "--help" || arg == "-h") {
      o.help = true;
    } else if (arg == "--version") {
      o.version = true;
    } else if (arg == "--headless") {
      o.headless = true;
    } else if (arg == "--frames") {
      if (!(problem = value(text)).empty()) return problem;
      auto n = parseNumber<int32_t>(text);
      if (!n || *n < 0)
        return "--frames takes a whole number of frames from 0 to " +
               std::to_string(engine::scenario::kMaxFrames) + "; got \"" + text + "\"";
      o.frames = *n;
    } else if (arg == "--frame-time") {
      if (!(problem = value(text)).empty()) return problem;
      // Shorter frames would make the frame count of a long wait overflow.
      auto s = parseNumber<double>(text);
      // Written as negated comparisons so that "nan", which parses as a double, is refused: it
      // fails both comparisons, whereas testing for less than the minimum or more than the maximum
      // would let it through.
      if (!s || !(*s >= engine::scenario::kMinFrameSeconds) ||
          !(*s <= engine::scenario::kMaxFrameSeconds))
        return "--frame-time takes seconds from 0.0001 to 1; got \"" + text + "\"";
      o.frameSeconds = *s;
    } else if (arg == "--scene") {
      if (!(problem = value(text)).empty()) return problem;
      o.scene = text;
    } else if (arg == "--scenario") {
      if (!(problem = value(text)).empty()) return problem;
      o.scenario = text;
    } else if (arg == "--data-dir") {
      if (!(problem = value(text)).empty()) return problem;
      o.dataDir = text;
    } else if (arg == "--scene-dir") {
      if (!(problem = value(text)).empty()) return problem;
      // Folders add up in the order given, whereas a repeated --scene replaces the earlier name.
      o.sceneDirs.emplace_back(text);
    } else if (arg == "--root") {
      if (!(problem = value(text)).empty()) return problem;
      o.root = text;
    } else if (arg == "--log") {
      if (!(problem = value(text)).empty()) return problem;
      o.logFile = text;
    } else if (arg == "--map") {
      if (!(problem = value(text)).empty()) return problem;
      o.mapScene = text;
    } else if (arg == "--mode") {
      if (!(problem = value(text)).empty()) return problem;
      o.mapMode = text;
    } else if (arg == "--level") {
      if (!(problem = value(text)).empty()) return problem;
      auto n = parseNumber<int32_t>(text);
      if (!n || *n < 1) return "--level takes a level number, 1 or more; got \"" + text + "\"";
      o.mapLevel = *n;
    } else if (arg == "--check-scenes") {
      o.checkScenes = true;
      // Takes the bare arguments up to the next "--" option. There may be none, which leaves
      // checkFiles empty and means the scenes of the build.
      while (i + 1 < args.size() && !args[i + 1].starts_with("--"))
        o.checkFiles.emplace_back(args[++i]);
    } else if (arg.starts_with("-")) {
      return "unknown option " + arg + " (see --help)";
    } else if (o.mapScene && !o.mapFile) {
      // One bare argument is accepted, and only once --map has been read: a file named before
      // --map, or a second one after it, is reported as unexpected.
      o.mapFile = arg;  // the map's file follows its options
    } else {
      return "unexpected argument \"" + arg + "\" (see --help)";
    }
  }
  if (o.mapScene) {
    if (!o.mapMode || !o.mapLevel || !o.mapFile)
      return "--map SCENE needs --mode M, --level N and the FILE.svg to write (see --help)";
    // The loop does two jobs: it looks for the mode among the animal modes and collects their
    // names, so the message lists the modes that are really accepted.
    bool known = *o.mapMode == kNumberedMapMode;
    std::string names;
    for (const AnimalMode& mode : kAnimalModes) {
      known = known || mode.name == *o.mapMode;
      names += (names.empty() ? "" : ", ") + std::string(mode.name);
    }
    names += std::string(" or ") + kNumberedMapMode;
    if (!known) return "--mode takes one of " + names + "; got \"" + *o.mapMode + "\"";
    if (o.scenario || o.frames || o.checkScenes)
      return "--map runs on its own, without --scenario, --frames or --check-scenes";
    // Set before the checks below, so that --map together with --screenshot or --record is refused
    // by their tests for headless.
    o.headless = true;
  } else if (o.mapMode || o.mapLevel) {
    return "--mode and --level go with --map (see --help)";
  }
  if (o.checkScenes && (o.scenario || o.frames))
    return "--check-scenes runs on its own, without --scenario or --frames";
  if (o.scenario && o.frames) return "--scenario and --frames can't be used together";
  if (o.screenshot && o.headless)
    return "--screenshot renders in the window; it can't be used with --headless";
  if (o.screenshot && o.checkScenes) return "--check-scenes runs on its own, without --screenshot";
  // Scenario and frames are named here although they imply headless, because that implication is
  // applied only after this check.
  if (o.record && (o.headless || o.scenario || o.frames || o.screenshot || o.checkScenes))
    return "--record records a game played in the window; it can't be used with --headless, "
           "--scenario, --frames, --screenshot or --check-scenes";
  // A scenario or a frame count runs headless, unless it is played for a screenshot.
  if ((o.scenario || o.frames) && !o.screenshot) o.headless = true;
  return o;
}

std::string checkFolders(const Options& options) {
  // With an error code the file system calls report failure as false instead of throwing, so a
  // folder that can't be examined is reported like a missing one. A scenario file that does not
  // exist passes here; just a folder in its place is caught.
  std::error_code ec;
  for (const std::filesystem::path& dir : options.sceneDirs)
    if (!std::filesystem::is_directory(dir, ec))
      return "--scene-dir " + dir.string() + ": no such folder";
  if (options.scenario && std::filesystem::is_directory(*options.scenario, ec))
    return "--scenario " + options.scenario->string() + ": a folder, not a scenario file";
  return "";
}

}  // namespace app
