// ranch-courier: picks the front end, sets up the engine's stores and scenes, runs the game.

#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <variant>
#include <vector>

#include "app/command_line.h"
#include "app/data_root.h"
#include "app/game_launcher.h"
#include "app/level_map.h"
#include "platform/data/scene_catalog.h"
#include "platform/engine/engine.h"
#include "platform/engine/heap_policy.h"
#include "platform/frontend/headless/headless_frontend.h"
#include "platform/frontend/headless/scenario.h"
#include "platform/frontend/sdl/quit_signals.h"
#include "platform/frontend/sdl/window_frontend.h"
#include "platform/preferences/preferences.h"
#include "platform/replay/recording_file.h"
#include "platform/storage/data_folder_lock.h"
#include "platform/storage/sqlite_settings.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kProgram = "ranch-courier";

int failure(const std::string& message, int code = 1) {
  std::cerr << kProgram << ": " << engine::printableLine(message) << '\n';
  return code;
}

bool hasBuildList(const fs::path& root) {
  std::error_code ec;
  return fs::is_regular_file(root / "scenes" / "build.json", ec);
}

/// The game's folder: --root, else the current folder when it holds the game, else the data
/// an install put beside the program, else the source tree the binary was built from.
fs::path findRoot(const app::Options& o) {
  if (o.root) return *o.root;
  if (hasBuildList(fs::current_path())) return fs::current_path();
  if (std::optional<fs::path> program = app::runningProgram())
    if (std::optional<fs::path> installed = app::installedDataRoot(*program)) return *installed;
  return RC_DEFAULT_ROOT;
}

/// A font of the game's own under assets/fonts/, else the system's DejaVu (fonts-dejavu-core).
fs::path fontFile(const fs::path& root, const char* name) {
  std::error_code ec;
  fs::path own = root / "assets" / "fonts" / name;
  if (fs::is_regular_file(own, ec)) return own;
  return fs::path("/usr/share/fonts/truetype/dejavu") / name;
}

engine::WindowFrontEndOptions windowOptions(const app::Options& o, const fs::path& root,
                                            std::shared_ptr<engine::RecordingFile> record) {
  engine::WindowFrontEndOptions w;
  if (o.width) w.window.width = *o.width;
  if (o.height) w.window.height = *o.height;
  w.window.fullscreen = o.fullscreen.value_or(false);
  w.scenario = o.scenario;
  w.screenshot = o.screenshot;
  w.frames = o.frames;
  w.frameSeconds = o.frameSeconds;
  w.regularFont = fontFile(root, "DejaVuSans.ttf");
  w.boldFont = fontFile(root, "DejaVuSans-Bold.ttf");
  // The game's pause and resume buttons name these operations of its gameplay manager.
  w.pauseButtons = {.pauseOperation = "_pause", .resumeOperation = "_resume"};
  w.out = &std::cout;
  w.report = [](const std::string& message) { failure(message); };
  w.preferencesFile = engine::defaultPreferencesFile();
  w.fullscreenAsked = o.fullscreen;
  w.assets = root / "assets";
  w.record = std::move(record);
  std::filesystem::path data = o.dataDir ? *o.dataDir : engine::defaultDataDir();
  if (!data.empty()) w.replayFolder = data / "replays";
  return w;
}

/// What a player without a window sees instead: the autopilot playing a level, when the
/// game's folder has that playthrough, else a few seconds of the start screen.
void playHeadlessInstead(app::Options& o, const fs::path& root) {
  o.headless = true;
  if (o.scenario || o.frames) return;
  std::error_code ec;
  fs::path playthrough = root / "tests" / "playthrough";
  if (fs::is_regular_file(playthrough / "horse_1.scenario", ec)) {
    o.scenario = playthrough / "horse_1.scenario";
    if (fs::is_directory(playthrough / "scenes", ec)) o.sceneDirs.push_back(playthrough / "scenes");
  } else {
    o.frames = 600;
  }
}

/// Scenarios keep everything in memory unless a data folder is named, so that test runs
/// never touch the player's progress.
std::optional<fs::path> dataDirFor(const app::Options& o) {
  if (o.dataDir) return *o.dataDir;
  if (o.scenario) return std::nullopt;
  return engine::defaultDataDir();
}

}  // namespace

int main(int argc, char** argv) {
  // Before anything is allocated, so that what start-up frees serves the first scene.
  engine::keepFreedMemoryForReuse();
  // A window game is quit by the desktop as by its close button, from its very start; the
  // runs that play no window give the signals back at once.
  engine::catchQuitSignals();
  std::vector<std::string> args(argv + 1, argv + argc);
  auto parsed = app::parseCommandLine(args);
  if (auto* mistake = std::get_if<std::string>(&parsed)) return failure(*mistake, 2);
  app::Options o = std::get<app::Options>(parsed);
  if (o.headless || o.checkScenes || o.mapScene) engine::releaseQuitSignals();

  if (o.help) {
    std::cout << app::usageText() << "\nscenario commands (--scenario FILE, one a line):\n"
              << engine::scenario::verbHelpText();
    return 0;
  }
  if (o.version) {
    std::cout << kProgram << " " << RC_VERSION << '\n';
    return 0;
  }

  if (std::string mistake = app::checkFolders(o); !mistake.empty()) return failure(mistake, 2);
  // Before anything is played: a recording that can't be written would otherwise be found
  // out only when the whole game is over. Its temporary goes again if the game doesn't start.
  std::shared_ptr<engine::RecordingFile> record;
  if (o.record) {
    std::string problem;
    record = engine::RecordingFile::open(*o.record, problem);
    if (!record) return failure("--record " + problem, 2);
  }

  fs::path root = findRoot(o);
  if (!hasBuildList(root))
    return failure((root / "scenes" / "build.json").string() +
                   ": missing; pass --root with the game's folder");

  if (o.checkScenes) {
    // The report quotes the files' own text: it is shown line by line, made printable.
    std::ostringstream report;
    int invalid = engine::checkScenes(root, o.checkFiles, report);
    std::istringstream lines(report.str());
    for (std::string line; std::getline(lines, line);)
      std::cout << engine::printableLine(line) << '\n';
    return invalid == 0 ? 0 : 1;
  }

  if (o.mapScene) {
    // A map never touches the player's progress: its keys live in memory.
    app::GameLauncher mapLauncher({.root = root,
                                   .dataDir = std::nullopt,
                                   .sceneDirs = o.sceneDirs,
                                   .startScene = o.mapScene,
                                   .logFile = o.logFile,
                                   .logToStderr = true,
                                   .headless = true});
    std::string problem;
    engine::Engine* game = mapLauncher.launch(problem);
    if (!game) return failure(problem);
    problem = app::drawLevelMap(
        *game,
        {.scene = *o.mapScene, .mode = *o.mapMode, .level = *o.mapLevel, .file = *o.mapFile});
    return problem.empty() ? 0 : failure(problem);
  }

  // The window, unless told to play headless; without a display (or without OpenGL 3.3) the
  // game says so in one line and plays headless, except for a screenshot, which needs one.
  std::unique_ptr<engine::WindowFrontEnd> window;
  if (!o.headless) {
    std::string problem;
    window = engine::WindowFrontEnd::open(windowOptions(o, root, record), problem);
    if (!window && o.screenshot) return failure("--screenshot needs a window: " + problem);
    if (!window && o.record) return failure("--record needs a window: " + problem);
    if (!window) {
      engine::releaseQuitSignals();
      std::cerr << kProgram << ": " << problem << "; playing headless\n";
      playHeadlessInstead(o, root);
    }
  }
  // Scripted and captured runs open no addresses, as headless ones do.
  const bool scripted = o.scenario || o.screenshot;
  // One window game a data folder; headless runs share folders as they always have.
  engine::DataFolderLock folderLock;
  if (window) {
    if (std::optional<fs::path> data = dataDirFor(o)) {
      std::string problem;
      folderLock = engine::DataFolderLock::take(*data, problem);
      if (!folderLock.held()) return failure(problem, 2);
    }
  }

  app::GameLauncher launcher({.root = root,
                              .dataDir = dataDirFor(o),
                              .sceneDirs = o.sceneDirs,
                              .startScene = o.scene,
                              .logFile = o.logFile,
                              .logToStderr = !o.scenario,
                              .headless = !window || scripted});
  std::string problem;
  engine::Engine* game = launcher.launch(problem);
  if (!game) return failure(problem);

  std::optional<std::string> startScene = launcher.startScene();
  if (!o.scenario && !startScene)
    return failure((root / "scenes" / "build.json").string() + ": lists no scenes");
  // A scenario starts without a scene unless one is named.
  std::optional<std::string> firstScene = o.scenario ? o.scene : startScene;
  auto report = [](const std::string& message) { failure(message); };
  if (window) {
    window->setStart(firstScene, &launcher);
    return window->run(*game);
  }
  engine::HeadlessFrontEnd frontEnd({
      .frameSeconds = o.frameSeconds,
      .frames = o.frames,
      .startScene = firstScene,
      .scenario = o.scenario,
      .launcher = &launcher,
      .out = &std::cout,
      .reportFailure = report,
  });
  return frontEnd.run(*game);
}
